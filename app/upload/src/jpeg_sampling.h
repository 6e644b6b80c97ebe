#pragma once

#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <QSize>

#include <optional>

namespace meridale {

// Reads a JPEG row by row and keeps only the pixels that a nearest-pixel resize of the picture,
// turned upright by `orientation`, to `targetSize(upright size)` takes, so that a camera photo
// never needs its whole decoded bitmap. The result equals resizeNearest of the full upright
// decode, pixel for pixel. None when the bytes are no JPEG this path reads (CMYK, a decoder
// error, larger than the image reader's allocation limit): the caller then decodes the usual way.
std::optional<QImage> sampleJpegNearest(const QByteArray& bytes,
                                        QImageIOHandler::Transformations orientation,
                                        QSize (*targetSize)(QSize upright));

}  // namespace meridale
