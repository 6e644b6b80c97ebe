#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "tazel_logger/tazel_logger.h"

namespace meridale {

class ComposablePrinter;

// The log a user can find and send along with a report: each entry as plain lines (time, level,
// logger, message, data, error) to standard error and to a file in the state folder, which
// moves aside as <file>.1 (the older ones to .2, .3) once it passes `maxBytes`, so it never
// grows without end. The file is the user's alone (0600, in a 0700 folder). What cannot be
// written is dropped; logging never fails its caller.
class DiagnosticLog final : public LogPrinter {
 public:
  static constexpr std::int64_t kMaxBytes = 1024 * 1024;
  static constexpr int kKeep = 3;

  // $XDG_STATE_HOME/meridale/meridale.log, ~/.local/state/meridale/meridale.log by default.
  static std::string defaultPath();

  explicit DiagnosticLog(std::string path, bool toStandardError = true,
                         std::int64_t maxBytes = kMaxBytes);
  ~DiagnosticLog() override;
  DiagnosticLog(const DiagnosticLog&) = delete;
  DiagnosticLog& operator=(const DiagnosticLog&) = delete;

  void log(const LogEntry& entry) override;
  const std::string& path() const { return path_; }

 private:
  void write(const std::string& line);
  bool open();
  void rotate();

  std::string path_;
  bool toStandardError_;
  std::int64_t maxBytes_;
  std::FILE* file_ = nullptr;
  std::int64_t size_ = 0;
  std::unique_ptr<ComposablePrinter> printer_;
};

}  // namespace meridale
