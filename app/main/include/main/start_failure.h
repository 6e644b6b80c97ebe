#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <optional>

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

}  // namespace meridale
