#include "box_store/box_store_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <array>
#include <utility>
#include <vector>

#include <tazel_logger/tazel_logger.h>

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

// The box store lives with the other stores in the application's data folder. Earlier releases
// kept it in the folder "Meridale" of the user's documents: the first start that finds it only
// there moves it over, whole; when it cannot be moved it is opened where it is.
QString programBoxStorePath() {
  const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  const QString path = data + QStringLiteral("/boxes.sqlite");
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  const QString earlier = documents + QStringLiteral("/Meridale/boxes.sqlite");
  if (QFileInfo::exists(path) || !QFileInfo::exists(earlier)) {
    // The data folder holds the user's stores: it is the user's alone, like the files in it.
    QDir().mkpath(data);
    QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
  }
  QString error;
  if (!moveBoxStoreFiles(earlier, path, &error)) {
    // The program's other part (the reminders in the background) may have moved it meanwhile.
    if (QFileInfo::exists(path)) return path;
    TazelLogger::error(
        "The box store could not be moved to the data folder; it stays in "
        "the documents folder.",
        {.error = LogError::text(error.toStdString())});
    return earlier;
  }
  TazelLogger::info("The box store moved from the documents folder to the data folder.");
  // The folder goes when nothing else is in it.
  QDir(documents).rmdir(QStringLiteral("Meridale"));
  return path;
}

}  // namespace meridale
