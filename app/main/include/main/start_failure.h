#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace meridale {

class WindowManager;

// What the failure view knows of the store a start could not open.
struct StartFailureFacts {
  // The file being opened when the start failed (none: not known).
  QString file;
  // Whether its folder can be written by this user, and the bytes free there (none: unknown).
  std::optional<bool> folderWritable;
  std::optional<qint64> bytesAvailable;
  // The user's log file.
  QString logFile;

  // Reads the folder of `file` as it is now.
  static StartFailureFacts about(const QString& file, const QString& logFile);
};

// The failure view's text: the cause in words where it is one a user can mend (the disk is full,
// the data folder cannot be written), the file, the error as it was raised, and where the log is.
// Fixed English, like the rest of that view.
QString describeStartFailure(const QString& error, const StartFailureFacts& facts);

// Shows the failure view for a start that threw `failure`, logged: the window brought up through
// `window` (made when the start failed before it was; a window that cannot be shown is logged),
// and the view's text about the file being opened then.
void showStartFailure(const std::exception_ptr& failure,
                      const std::function<WindowManager&()>& window, const QString& openingFile);

// A damaged file the store `opening` names was moved aside to `copy` (none or empty: it was
// sound): noted for the start's notice; `opening` names nothing any more. For openStartStore.
void noteStoreOpened(QString& opening, const QString& copy);
void noteStoreOpened(QString& opening, const std::optional<std::string>& copy);

// A store of the start opened with `open(file)`: `file` is named in `opening` while it opens, so
// that the failure view tells which file could not be opened (it stays named when `open` throws).
// A damaged file the store moved aside (its `damagedCopy()`) is told once the program runs.
template <class Open>
auto openStartStore(QString& opening, const QString& file, Open open) {
  opening = file;
  auto store = open(file);
  noteStoreOpened(opening, store->damagedCopy());
  return store;
}

}  // namespace meridale
