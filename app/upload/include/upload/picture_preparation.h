#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>
#include <stdexcept>

#include "upload/image_encoding.h"

namespace meridale {

class AppLocalizations;

// The long side of every uploaded picture, in pixels.
inline constexpr int kUploadLongSide = 512;

// The bytes are no picture we can read. Nothing is uploaded: a file that is not a picture would
// otherwise become public through its download URL.
class UnreadablePicture : public std::runtime_error {
 public:
  UnreadablePicture();
  // What the user is shown.
  static QString localizedMessage(const AppLocalizations& texts);
};

// The size a picture of `source` size is stored at: the long side 512, the other side in
// proportion, truncated, but never below one pixel. Smaller pictures are enlarged.
QSize uploadTargetSize(QSize source);

// Decodes any format Qt reads, turned upright by its stored (EXIF) orientation; none when the
// bytes are no readable picture.
std::optional<QImage> decodePicture(const QByteArray& bytes);

// Each target pixel takes the source pixel at its scaled position (no smoothing).
QImage resizeNearest(const QImage& source, QSize size);

// The picked bytes decoded, turned upright and resized to uploadTargetSize as resizeNearest
// does; none when the bytes are no readable picture.
std::optional<QImage> decodeForUpload(const QByteArray& bytes);

// The picked bytes decoded, resized to uploadTargetSize and encoded as `encoding`. Throws
// UnreadablePicture.
QByteArray resizeForUpload(const QByteArray& bytes, ImageEncoding encoding);

}  // namespace meridale
