#include "upload/image_encoding.h"

#include <QBuffer>
#include <QImageWriter>

#include <gif_lib.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <memory>
#include <vector>

#include "upload/neu_quant.h"

namespace meridale {
namespace {

QByteArray writeWithQt(const QImage& image, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (quality >= 0) writer.setQuality(quality);
  if (!writer.write(image)) {
    throw std::runtime_error("Cannot encode the picture as " + std::string(format) + ": " +
                             writer.errorString().toStdString());
  }
  return bytes;
}

void appendPng(png_structp png, png_bytep data, png_size_t length) {
  static_cast<QByteArray*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
}

int appendGif(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
  return length;
}

}  // namespace

UnsupportedImageExtension::UnsupportedImageExtension(const QString& extension)
    : std::invalid_argument("Unsupported image extension/type: " + extension.toStdString()) {}

ImageEncoding ImageEncoding::fromExtension(const QString& extension) {
  // Case does not matter: cameras and Windows name files ".JPG".
  QString name = extension.toLower();
  if (name.startsWith(u'.')) name.remove(0, 1);
  if (name == u"jpg" || name == u"jpeg") return jpeg;
  if (name == u"png") return png;
  if (name == u"gif") return gif;
  if (name == u"bmp") return bmp;
  throw UnsupportedImageExtension(extension);
}

std::string ImageEncoding::name() const {
  switch (value_) {
    case jpeg:
      return "jpeg";
    case png:
      return "png";
    case gif:
      return "gif";
    case bmp:
      return "bmp";
  }
  return {};
}

std::string ImageEncoding::toString() const {
  return "ImageEncoding." + name();
}

std::string ImageEncoding::contentType() const {
  return "image/" + name();
}

ImageEncoding::Encoder ImageEncoding::encoder() const {
  switch (value_) {
    case jpeg:
      return &encodeJpeg;
    case png:
      return &encodePng;
    case gif:
      return &encodeGif;
    case bmp:
      return &encodeBmp;
  }
  return &encodePng;
}

QByteArray encodeJpeg(const QImage& image) {
  return writeWithQt(image, "jpeg", 100);
}

QByteArray encodeBmp(const QImage& image) {
  return writeWithQt(image, "bmp");
}

// Qt's PNG writer picks its filters itself; libpng lets us fix the Paeth filter.
QByteArray encodePng(const QImage& image) {
  const bool alpha = image.hasAlphaChannel();
  const QImage source =
      image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
  QByteArray bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) throw std::runtime_error("Cannot encode the picture as png: no memory");
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("Cannot encode the picture as png");
  }
  png_set_write_fn(png, &bytes, &appendPng, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(source.width()),
               static_cast<png_uint_32>(source.height()), 8,
               alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
  // zlib's fastest level: on a resized photo it writes about 4% more bytes than its default in
  // half the time, and the upload is what the user waits for.
  png_set_compression_level(png, Z_BEST_SPEED);
  png_write_info(png, info);
  for (int y = 0; y < source.height(); ++y) {
    png_write_row(png, const_cast<png_bytep>(source.constScanLine(y)));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

QByteArray encodeGif(const QImage& image) {
  const NeuQuant quantizer(image, 10);
  const std::vector<std::uint8_t> indices = ditherToPalette(image, quantizer);

  QByteArray bytes;
  int error = 0;
  GifFileType* gif = EGifOpen(&bytes, &appendGif, &error);
  if (gif == nullptr) {
    throw std::runtime_error(std::string("Cannot encode the picture as gif: ") +
                             GifErrorString(error));
  }
  auto fail = [&](const char* step) {
    const int code = gif->Error;
    EGifCloseFile(gif, nullptr);
    throw std::runtime_error(std::string("Cannot encode the picture as gif (") + step +
                             "): " + (GifErrorString(code) ? GifErrorString(code) : "unknown"));
  };
  std::vector<GifColorType> colors(NeuQuant::kColors);
  for (int i = 0; i < NeuQuant::kColors; ++i) {
    const QRgb color = quantizer.palette()[i];
    colors[i] = {static_cast<GifByteType>(qRed(color)), static_cast<GifByteType>(qGreen(color)),
                 static_cast<GifByteType>(qBlue(color))};
  }
  ColorMapObject* map = GifMakeMapObject(NeuQuant::kColors, colors.data());
  if (map == nullptr) fail("palette");
  const int status = EGifPutScreenDesc(gif, image.width(), image.height(), 8, 0, map);
  GifFreeMapObject(map);
  if (status == GIF_ERROR) fail("screen");
  if (EGifPutImageDesc(gif, 0, 0, image.width(), image.height(), false, nullptr) == GIF_ERROR) {
    fail("image");
  }
  for (int y = 0; y < image.height(); ++y) {
    auto* row =
        const_cast<GifPixelType*>(indices.data() + static_cast<std::size_t>(y) * image.width());
    if (EGifPutLine(gif, row, image.width()) == GIF_ERROR) fail("row");
  }
  if (EGifCloseFile(gif, &error) == GIF_ERROR) {
    throw std::runtime_error(std::string("Cannot encode the picture as gif: ") +
                             GifErrorString(error));
  }
  return bytes;
}

}  // namespace meridale
