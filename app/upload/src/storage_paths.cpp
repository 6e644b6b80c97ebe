/*
 * Builds the folders and file names of stored pictures, checking each id first so that it stays a
 * single path segment. requireStorageSafeId holds the rules and throws at the first one broken.
 */
#include "upload/storage_paths.h"

#include <QStringList>

namespace meridale {

UnsafeStoragePath::UnsafeStoragePath(const std::string& what) : std::invalid_argument(what) {}

void requireStorageSafeId(const QString& id, const char* what) {
  auto refuse = [&](const char* why) {
    // Cuts the quoted id so that an overlong one cannot flood the message.
    throw UnsafeStoragePath(std::string("Unsafe ") + what + " for a storage path (" + why +
                            "): \"" + id.left(140).toStdString() + "\"");
  };
  if (id.isEmpty()) refuse("empty");
  if (id.size() > 128) refuse("longer than 128 characters");
  if (id == u"." || id == u"..") refuse("a relative folder");
  for (const QChar c : id) {
    if (c == u'/' || c == u'\\') refuse("a path separator");
    // Covers 0x7F as well as the codes below 0x20.
    if (c.category() == QChar::Other_Control) refuse("a control character");
  }
}

void requireStorageSafeFolder(const QString& folder) {
  // Empty segments are kept, so "/x", "x/" and "a//b" are refused as empty ids.
  const QStringList segments = folder.split(u'/');
  for (const QString& segment : segments) requireStorageSafeId(segment, "folder");
}

QString entityPictureFolder(const QString& uid) {
  requireStorageSafeId(uid, "uid");
  return QStringLiteral("profilePictures/") + uid + QStringLiteral("/entities");
}

QString entityPictureFileName(const QString& entityId, const QString& extension) {
  requireStorageSafeId(entityId, "entity id");
  return QStringLiteral("entity_custom_") + entityId + extension;
}

QString avatarFolder(const QString& uid) {
  requireStorageSafeId(uid, "uid");
  return QStringLiteral("profilePictures/") + uid;
}

QString avatarFileName(const QString& uid, const QString& extension) {
  requireStorageSafeId(uid, "uid");
  // Both "png" and ".png" give "u1.png" for the uid "u1".
  return extension.startsWith(u'.') ? uid + extension : uid + u'.' + extension;
}

}  // namespace meridale
