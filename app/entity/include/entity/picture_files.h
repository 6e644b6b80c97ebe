#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <Qt>

#include <optional>
#include <stdexcept>

class QMimeData;

namespace meridale {

// The picture formats an entity's picture can be made from, in the order they are looked for
// on the clipboard.
inline const QStringList& supportedImageMimeTypes() {
  static const QStringList types{"image/jpeg", "image/png", "image/bmp", "image/gif"};
  return types;
}
// The file dialog's filter: every extension of those formats, in both cases (".jpg" included).
QString imageFileDialogFilter();

// The MIME type looked up from the file's name is an image/ type ending in jpg, jpeg, png, gif
// or bmp. Names match in any case ("PHOTO.JPG").
bool isAcceptedImageFile(const QString& path);

// A picture chosen by file, by drop or from the clipboard, ready for the upload.
struct PictureFile {
  QString name;  // the file name the upload's name takes its extension from
  QByteArray bytes;
};

// A picked file that is not an accepted picture, or cannot be read.
class PickImageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr int kMaxPickedImageSide = 2048;

// Reads the file the picker returned: refused (PickImageError "Image format is not
// supported.") unless accepted by its name; a picture larger than 2048 x 2048 is decoded
// scaled down to fit (aspect kept) and written again in its own format.
PictureFile readPickedImage(const QString& path);

// Whether a drag may be dropped on a picture: exactly one item, which can be had in one of the
// supported formats (one local picture file, or picture data), and copying allowed.
bool allowDropSession(const QList<QUrl>& urls, const QStringList& formats,
                      Qt::DropActions supportedActions);

// The dropped item as a file: a local picture file keeps its name; picture data without a file
// is named "dropped_image.png". None when the drop holds neither.
std::optional<PictureFile> retrieveDroppedFile(const QMimeData& data);

// The same for a drop as QML hands it over: its links and its data by format. A file that
// cannot be read counts as no file (the reason is logged).
std::optional<PictureFile> retrieveDroppedFile(const QList<QUrl>& urls, const QVariantMap& data);

// The clipboard's picture: the first supported format (jpeg, png, bmp, gif) it can give, named
// after its file when it is one, else "dropped_image.png"; none when it holds no picture.
std::optional<PictureFile> retrieveClipboardImage(const QMimeData& data);

}  // namespace meridale
