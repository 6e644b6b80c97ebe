/*
 * Maps a file extension to one of four picture encodings and turns images into bytes of that kind.
 * JPEG and BMP go through Qt's writer, PNG through writePng, and GIF through giflib after the
 * colours have been reduced to a palette of 256. The encoding's name also supplies the content
 * type. Failures in the Qt and GIF paths are thrown as runtime errors, so no partly written bytes
 * are returned from them.
 */
#include "upload/image_encoding.h"

#include <png_writer/png_writer.h>

#include <QBuffer>
#include <QImageWriter>

#include <gif_lib.h>
#include <zlib.h>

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
  // A negative quality leaves the writer at its default.
  if (quality >= 0) writer.setQuality(quality);
  if (!writer.write(image)) {
    throw std::runtime_error("Cannot encode the picture as " + std::string(format) + ": " +
                             writer.errorString().toStdString());
  }
  return bytes;
}

// giflib's write callback: UserData is the QByteArray given to EGifOpen. giflib takes a count
// other than the requested length for a failed write.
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
  // The dot is optional: ".JPG" and "jpg" both give jpeg. The exception below carries the
  // extension as it was passed in.
  if (name.startsWith(u'.')) name.remove(0, 1);
  if (name == u"jpg" || name == u"jpeg") return jpeg;
  if (name == u"png") return png;
  if (name == u"gif") return gif;
  if (name == u"bmp") return bmp;
  throw UnsupportedImageExtension(extension);
}

// One spelling per encoding, so "jpg" and "jpeg" both become "jpeg", which also makes contentType
// a valid "image/jpeg".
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
  // The top of Qt's 0 to 100 scale, which gives larger files for the least loss.
  return writeWithQt(image, "jpeg", 100);
}

QByteArray encodeBmp(const QImage& image) {
  return writeWithQt(image, "bmp");
}

// Qt's PNG writer picks its filters itself; libpng lets us fix the Paeth filter. zlib's fastest
// level: on a resized photo it writes about 4% more bytes than its default in half the time, and
// the upload is what the user waits for.
QByteArray encodePng(const QImage& image) {
  return writePng(image, image.hasAlphaChannel(), PngFilters::paeth, Z_BEST_SPEED);
}

QByteArray encodeGif(const QImage& image) {
  // The palette is trained on every tenth pixel; the dithering then gives one index per pixel, row
  // by row, which is the layout the row loop below relies on.
  const NeuQuant quantizer(image, 10);
  const std::vector<std::uint8_t> indices = ditherToPalette(image, quantizer);

  QByteArray bytes;
  int error = 0;
  // giflib keeps the address of bytes and appends to it on each write, so the array must stay in
  // place until the file is closed.
  GifFileType* gif = EGifOpen(&bytes, &appendGif, &error);
  if (gif == nullptr) {
    throw std::runtime_error(std::string("Cannot encode the picture as gif: ") +
                             GifErrorString(error));
  }
  auto fail = [&](const char* step) {
    // The error code is read first because closing frees gif. The function always throws, so
    // callers need no return after it.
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
  // giflib copies the colour map here, so it can be freed at once, and before the status check, so
  // that a failure does not leak it.
  const int status = EGifPutScreenDesc(gif, image.width(), image.height(), 8, 0, map);
  GifFreeMapObject(map);
  if (status == GIF_ERROR) fail("screen");
  // The null map makes the frame use the screen's palette set above.
  if (EGifPutImageDesc(gif, 0, 0, image.width(), image.height(), false, nullptr) == GIF_ERROR) {
    fail("image");
  }
  for (int y = 0; y < image.height(); ++y) {
    auto* row =
        const_cast<GifPixelType*>(indices.data() + static_cast<std::size_t>(y) * image.width());
    if (EGifPutLine(gif, row, image.width()) == GIF_ERROR) fail("row");
  }
  // Closing writes the end of the file, so bytes is complete only after it. fail is not used for
  // an error here, as it would close gif a second time.
  if (EGifCloseFile(gif, &error) == GIF_ERROR) {
    throw std::runtime_error(std::string("Cannot encode the picture as gif: ") +
                             GifErrorString(error));
  }
  return bytes;
}

}  // namespace meridale
