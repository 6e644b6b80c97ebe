/*
 * Turns an exception that stopped the start-up into a text the user can act on, and shows it in
 * the shell. showStartFailure() logs the failure, reveals the window, gathers facts about the file
 * and its disk, and has describeStartFailure() join them with the error text. The
 * noteStoreOpened() pair serves the other outcome, a store that did open, and clears the caller's
 * note of the file.
 */
#include "main/start_failure.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <unistd.h>

#include <tazel_logger/diagnostic_log.h>
#include <tazel_logger/tazel_logger.h>
#include <window/window_manager.h>

#include "app_shell.h"

namespace meridale {
namespace {

// Below this much room SQLite cannot write its journal: the disk counts as full.
constexpr qint64 kFullBelow = 64 * 1024;

bool says(const QString& error, std::initializer_list<const char*> words) {
  for (const char* word : words) {
    if (error.contains(QLatin1String(word), Qt::CaseInsensitive)) return true;
  }
  return false;
}

// A path reads left to right and whole, quoted.
QString quoted(const QString& path) {
  return u'"' + QDir::toNativeSeparators(path) + u'"';
}

}  // namespace

StartFailureFacts StartFailureFacts::about(const QString& file, const QString& logFile) {
  StartFailureFacts facts;
  facts.file = file;
  facts.logFile = logFile;
  if (file.isEmpty()) return facts;
  const QString folder = QFileInfo(file).absolutePath();
  // For a missing folder neither fact is filled in here, and the description rests on the error
  // text.
  if (QFileInfo::exists(folder)) {
    facts.folderWritable = ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage.isReady()) {
      facts.bytesAvailable = storage.bytesAvailable();
      // Overrules access(): a volume mounted read-only counts as unwritable whatever the
      // permission check returned.
      if (storage.isReadOnly()) facts.folderWritable = false;
    }
  }
  return facts;
}

QString describeStartFailure(const QString& error, const StartFailureFacts& facts) {
  const QString folder = facts.file.isEmpty() ? QString() : QFileInfo(facts.file).absolutePath();
  QString cause;
  // Either sign is enough: with 20480 bytes free, below 65536, the disk counts as full even when
  // the error only says that a file could not be opened. An unset figure decides nothing.
  const bool full = says(error, {"disk is full", "No space left", "SQLITE_FULL"}) ||
                    (facts.bytesAvailable && *facts.bytesAvailable < kFullBelow);
  const bool unwritable =
      (facts.folderWritable && !*facts.folderWritable) ||
      says(error, {"readonly database", "read-only", "Permission denied", "Read-only file system"});
  // Full wins when both hold. Without a file name an unwritable folder gets no cause, so only the
  // error and the log, if known, are listed.
  if (full) {
    cause = facts.file.isEmpty()
                ? QStringLiteral(
                      "The disk is full: Meridale could not write its data. Free some "
                      "space, then start Meridale again.")
                : QStringLiteral(
                      "The disk is full: Meridale could not write %1. Free some space "
                      "on the disk that holds %2, then start Meridale again.")
                      .arg(quoted(facts.file), quoted(folder));
  } else if (unwritable && !facts.file.isEmpty()) {
    // The two-argument arg() fills both places in one pass, so a %1 inside a path is not replaced.
    cause = QStringLiteral(
                "The data folder %1 cannot be written, so Meridale could not open %2. "
                "Make the folder writable for your user (or free the disk it is on "
                "from read-only), then start Meridale again.")
                .arg(quoted(folder), quoted(facts.file));
  } else if (!facts.file.isEmpty()) {
    cause = QStringLiteral("Meridale could not open %1.").arg(quoted(facts.file));
  }
  QStringList parts;
  if (!cause.isEmpty()) parts << cause;
  parts << QStringLiteral("The error: ") + error;
  if (!facts.logFile.isEmpty()) parts << QStringLiteral("The log: ") + quoted(facts.logFile);
  return parts.join(QStringLiteral("\n\n"));
}

void showStartFailure(const std::exception_ptr& failure,
                      const std::function<WindowManager&()>& window, const QString& openingFile) {
  TazelLogger::error("App initialization failed. Showing the startup failure screen.",
                     {.error = LogError::of(failure)});
  // A window that cannot be made or shown is only logged, so the failure text still reaches the
  // shell below.
  try {
    WindowManager& manager = window();
    manager.setSkipTaskbar(false);
    manager.restore();
    manager.show();
    manager.focus();
  } catch (...) {
    TazelLogger::error("Could not reveal the window for the startup failure screen.",
                       {.error = LogError::of(std::current_exception())});
  }
  QString text;
  try {
    // The message can only be reached by throwing again; failure must hold an exception.
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    text = QString::fromUtf8(error.what());
  } catch (...) {
    text = QStringLiteral("Unknown error");
  }
  AppShell::instance()->setFailed(describeStartFailure(
      text,
      StartFailureFacts::about(openingFile, QString::fromStdString(DiagnosticLog::defaultPath()))));
}

// Empties opening while passing its old value on, so a second call with the same variable reports
// an empty name.
void noteStoreOpened(QString& opening, const QString& copy) {
  AppShell::instance()->noteMovedAside(std::exchange(opening, {}), copy);
}

void noteStoreOpened(QString& opening, const std::optional<std::string>& copy) {
  noteStoreOpened(opening, copy ? QString::fromStdString(*copy) : QString());
}

}  // namespace meridale
