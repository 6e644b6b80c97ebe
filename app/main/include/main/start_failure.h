#pragma once

#include <QString>

#include <optional>

namespace meridale {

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

}  // namespace meridale
