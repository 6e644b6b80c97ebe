/*
 * Encodes a QImage as PNG in memory: libpng hands its output to appendPng(), which adds each piece
 * to the byte array registered as its I/O pointer.
 */
#include "png_writer/png_writer.h"

#include <stdexcept>

#include <png.h>

namespace meridale {

namespace {

void appendPng(png_structp png, png_bytep data, png_size_t length) {
  static_cast<QByteArray*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
}

}  // namespace

QByteArray writePng(const QImage& image, bool alpha, PngFilters filters, int level) {
  // Both formats store bytes in R, G, B(, A) order on any platform, as PNG expects, and the alpha
  // is not premultiplied.
  const QImage source =
      image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
  QByteArray bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) throw std::runtime_error("Cannot encode the picture as png: no memory");
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back to this point with a non-zero value, so it must be set
  // before the calls below.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("Cannot encode the picture as png");
  }
  png_set_write_fn(png, &bytes, &appendPng, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(source.width()),
               static_cast<png_uint_32>(source.height()), 8,
               alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE,
                 filters == PngFilters::paeth ? PNG_FILTER_PAETH : PNG_ALL_FILTERS);
  png_set_compression_level(png, level);
  png_write_info(png, info);
  for (int y = 0; y < source.height(); ++y) {
    // Goes row by row because QImage pads scan lines to 4 bytes: an RGB row 5 pixels wide has 15
    // bytes but takes 16.
    png_write_row(png, const_cast<png_bytep>(source.constScanLine(y)));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

}  // namespace meridale
