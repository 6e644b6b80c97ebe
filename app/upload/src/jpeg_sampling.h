#pragma once

#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <QSize>

#include <optional>

namespace meridale {

// Reads a JPEG row by row and keeps only the pixels that a nearest-pixel resize of the picture,
// turned upright by `orientation`, to `targetSize(upright size)` takes, so that a camera photo
// never needs its whole decoded bitmap. The size is always that of the full picture's target.
// When the decoder's own scaled reading (1/2, 1/4 or 1/8 of each side) still has at least the
// target's pixels, the pixels are picked from the smallest such reading, each of whose pixels
// stands for a block of the stored ones: the picture equals a nearest-pixel resize of that
// reading, and differs from one of the full decode only by that averaging. Without such a
// reading (the target is more than half the stored size) it equals resizeNearest of the full
// upright decode, pixel for pixel. None when the bytes are no JPEG this path reads (CMYK, a
// decoder error, larger than the image reader's allocation limit): the caller then decodes the
// usual way.
std::optional<QImage> sampleJpegNearest(const QByteArray& bytes,
                                        QImageIOHandler::Transformations orientation,
                                        QSize (*targetSize)(QSize upright));

}  // namespace meridale
