#pragma once

#include <QString>

#include <stdexcept>

namespace meridale {

// An id, folder or file name that would make a storage path other than the one meant.
class UnsafeStoragePath : public std::invalid_argument {
 public:
  explicit UnsafeStoragePath(const std::string& what);
};

// Ids become folders and file names, and shared ids come from other users: an id must be
// non-empty, at most 128 characters, not "." or "..", and hold no "/", "\" or control
// character. Generated ids and uids pass. Throws UnsafeStoragePath.
void requireStorageSafeId(const QString& id, const char* what = "id");

// Every "/"-separated segment of `folder` is checked as an id.
void requireStorageSafeFolder(const QString& folder);

// Where an entity's own picture is stored: "profilePictures/<uid>/entities" and
// "entity_custom_<entity id><extension>".
QString entityPictureFolder(const QString& uid);
QString entityPictureFileName(const QString& entityId, const QString& extension);
// Where the user's avatar is stored: "profilePictures/<uid>" and "<uid>.<extension>" (the
// extension with or without its dot).
QString avatarFolder(const QString& uid);
QString avatarFileName(const QString& uid, const QString& extension);

}  // namespace meridale
