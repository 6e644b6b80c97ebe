#pragma once

#include <QByteArray>
#include <QImage>

namespace meridale {

// Which of libpng's row filters a file may use: Paeth on every row, or libpng's choice per row.
enum class PngFilters { paeth, all };

// `image` as a PNG file of 8 bits a channel: RGB, or RGBA when `alpha`, at zlib's compression
// `level` (0 to 9). Throws std::runtime_error when libpng fails.
QByteArray writePng(const QImage& image, bool alpha, PngFilters filters, int level);

}  // namespace meridale
