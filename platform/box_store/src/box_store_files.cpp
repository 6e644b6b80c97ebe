#include "box_store/box_store_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <utility>
#include <vector>

namespace meridale {

namespace {

// The database file last: until it moves, the store is where it was.
constexpr std::array<const char*, 4> kSuffixes{"-wal", "-shm", "-journal", ""};

// A rename, or a copy and a removal across file systems.
bool moveFile(const QString& from, const QString& to) {
  if (QFile::rename(from, to)) return true;
  if (!QFile::copy(from, to)) return false;
  if (QFile::remove(from)) return true;
  QFile::remove(to);
  return false;
}

}  // namespace

bool moveBoxStoreFiles(const QString& from, const QString& to, QString* error) {
  const auto fail = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (!QFileInfo::exists(from)) return fail(QStringLiteral("no store at ") + from);
  for (const char* suffix : kSuffixes) {
    if (QFileInfo::exists(to + QLatin1String(suffix)))
      return fail(QStringLiteral("a file is in the way: ") + to + QLatin1String(suffix));
  }
  const QString folder = QFileInfo(to).absolutePath();
  if (!QDir().mkpath(folder)) return fail(QStringLiteral("cannot make ") + folder);
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  std::vector<std::pair<QString, QString>> moved;
  for (const char* suffix : kSuffixes) {
    const QString source = from + QLatin1String(suffix);
    const QString target = to + QLatin1String(suffix);
    if (!QFileInfo::exists(source)) continue;
    if (!moveFile(source, target)) {
      for (auto it = moved.rbegin(); it != moved.rend(); ++it) moveFile(it->second, it->first);
      return fail(QStringLiteral("cannot move ") + source + QStringLiteral(" to ") + target);
    }
    moved.emplace_back(source, target);
  }
  return true;
}

}  // namespace meridale
