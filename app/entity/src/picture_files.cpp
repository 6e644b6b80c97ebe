/*
 * Reads pictures from a picked file, a drop or the clipboard into a PictureFile of name and bytes.
 * Local files are admitted by their extension through isAcceptedImageFile(), and raw data by the
 * supported MIME types. allowDropSession() answers from the offered formats while a drag is under
 * way, and retrieveDroppedFile() does the reading afterwards.
 */
#include "entity/picture_files.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QMimeDatabase>

namespace meridale {

namespace {

constexpr auto kDroppedName = "dropped_image.png";

const QStringList& acceptedEndings() {
  static const QStringList endings{"jpg", "jpeg", "png", "gif", "bmp"};
  return endings;
}

// Compares the end of the MIME name, so "image/jpeg" and "image/x-ms-bmp" pass while
// "image/svg+xml" does not.
bool acceptedMime(const QString& name) {
  if (!name.startsWith(QLatin1String("image/"))) return false;
  for (const QString& ending : acceptedEndings())
    if (name.endsWith(ending)) return true;
  return false;
}

// The single local file of a drag or clipboard, when there is exactly one.
std::optional<QString> singleLocalFile(const QList<QUrl>& urls) {
  if (urls.size() != 1 || !urls.front().isLocalFile()) return std::nullopt;
  return urls.front().toLocalFile();
}

// An unaccepted type gives nullopt, but an accepted file that cannot be opened throws, so callers
// have two outcomes to handle.
std::optional<PictureFile> readLocalPicture(const QString& path) {
  if (!isAcceptedImageFile(path)) return std::nullopt;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("Could not read the file.");
  return PictureFile{QFileInfo(path).fileName(), file.readAll()};
}

}  // namespace

QString imageFileDialogFilter() {
  QStringList patterns;
  // Both spellings are listed, as in "*.png *.PNG", because file name matching can be
  // case-sensitive.
  for (const char* ext : {"jpeg", "jpg", "png", "bmp", "gif"}) {
    patterns << QStringLiteral("*.%1").arg(QLatin1String(ext));
    patterns << QStringLiteral("*.%1").arg(QString::fromLatin1(ext).toUpper());
  }
  return QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' ')));
}

// Judges by the file name alone and never opens the file. An unknown extension yields the default
// MIME type, which is refused.
bool isAcceptedImageFile(const QString& path) {
  const QMimeType type =
      QMimeDatabase().mimeTypeForFile(QFileInfo(path).fileName(), QMimeDatabase::MatchExtension);
  return type.isValid() && !type.isDefault() && acceptedMime(type.name());
}

PictureFile readPickedImage(const QString& path) {
  if (!isAcceptedImageFile(path)) throw PickImageError("Image format is not supported.");
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw PickImageError("Could not read the picked file.");
  QByteArray bytes = file.readAll();
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  // Shrinks the picture to fit a square of the maximum side, keeping its proportions: with a limit
  // of 1000, 4000 x 3000 becomes 1000 x 750. Smaller pictures, and those whose size the reader
  // cannot tell, keep their original bytes.
  if (size.isValid() &&
      (size.width() > kMaxPickedImageSide || size.height() > kMaxPickedImageSide)) {
    const QByteArray format = reader.format();
    // Must be set before read(), which then decodes straight to the smaller size.
    reader.setScaledSize(
        size.scaled(kMaxPickedImageSide, kMaxPickedImageSide, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull()) throw PickImageError("Could not read the picked file.");
    QByteArray scaled;
    QBuffer out(&scaled);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, format.isEmpty() ? QByteArray("png") : format);
    if (!writer.write(image)) throw PickImageError("Could not read the picked file.");
    bytes = scaled;
  }
  return {QFileInfo(path).fileName(), bytes};
}

bool allowDropSession(const QList<QUrl>& urls, const QStringList& formats,
                      Qt::DropActions supportedActions) {
  if (!(supportedActions & Qt::CopyAction)) return false;
  // Once URLs are present they alone decide, and the formats are not looked at.
  if (!urls.isEmpty()) {
    const auto file = singleLocalFile(urls);
    return file && isAcceptedImageFile(*file);
  }
  for (const QString& format : formats)
    if (supportedImageMimeTypes().contains(format) ||
        format == QLatin1String("application/x-qt-image"))
      return true;
  return false;
}

std::optional<PictureFile> retrieveDroppedFile(const QMimeData& data) {
  if (data.hasUrls()) {
    // Several files or a remote URL end the drop here; raw image data is not tried as a
    // substitute.
    const auto file = singleLocalFile(data.urls());
    if (!file) return std::nullopt;
    return readLocalPicture(*file);
  }
  for (const QString& type : supportedImageMimeTypes())
    if (data.hasFormat(type)) return PictureFile{kDroppedName, data.data(type)};
  return std::nullopt;
}

// Rebuilds a QMimeData from the parts so that the overload above makes the decision. Read errors
// are logged and come back as nullopt, so the caller sees no exception.
std::optional<PictureFile> retrieveDroppedFile(const QList<QUrl>& urls, const QVariantMap& data) {
  QMimeData mime;
  if (!urls.isEmpty()) mime.setUrls(urls);
  for (auto it = data.begin(); it != data.end(); ++it)
    mime.setData(it.key(), it.value().toByteArray());
  std::optional<PictureFile> file;
  try {
    file = retrieveDroppedFile(mime);
  } catch (const std::exception& error) {
    qWarning("Error reading dropped image: %s", error.what());
  }
  if (file) qDebug("Dropped file: %s", qPrintable(file->name));
  return file;
}

std::optional<PictureFile> retrieveClipboardImage(const QMimeData& data) {
  if (data.hasUrls()) {
    // Unlike a drop, a URL that yields no picture does not end the search: raw image data is tried
    // next, then a decoded image, which is saved as PNG.
    if (const auto file = singleLocalFile(data.urls()))
      if (auto picture = readLocalPicture(*file)) return picture;
  }
  for (const QString& type : supportedImageMimeTypes())
    if (data.hasFormat(type)) return PictureFile{kDroppedName, data.data(type)};
  if (data.hasImage()) {
    const QImage image = qvariant_cast<QImage>(data.imageData());
    if (image.isNull()) return std::nullopt;
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    return PictureFile{kDroppedName, png};
  }
  return std::nullopt;
}

}  // namespace meridale
