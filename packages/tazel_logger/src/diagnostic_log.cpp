/*
 * Writes log entries to a size-limited file and, if asked, to standard error. An entry goes
 * through a text printer whose sink is write, so each finished line comes back to this object. The
 * file is opened on the first line and again after a rotation, which renames it and leaves it
 * closed. Failures to open or rename are ignored, so logging goes on without the file.
 */
#include "tazel_logger/diagnostic_log.h"

#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tazel_logger/composable_printer.h"

namespace meridale {

// With HOME set to /home/user and no XDG_STATE_HOME, the result is
// /home/user/.local/state/meridale/meridale.log.
std::string DiagnosticLog::defaultPath() {
  std::filesystem::path state;
  const char* xdg = std::getenv("XDG_STATE_HOME");
  // XDG_STATE_HOME counts only as an absolute path; a relative one is ignored, as desktops do.
  if (xdg != nullptr && xdg[0] == '/') {
    state = xdg;
  } else {
    const char* home = std::getenv("HOME");
    state = std::filesystem::path(home != nullptr && home[0] != '\0' ? home : "/tmp") / ".local" /
            "state";
  }
  return (state / "meridale" / "meridale.log").string();
}

// The printer's sink captures this object's address, so the object must stay where it was built
// for as long as the printer is used.
DiagnosticLog::DiagnosticLog(std::string path, bool toStandardError, std::int64_t maxBytes)
    : path_(std::move(path)),
      toStandardError_(toStandardError),
      maxBytes_(maxBytes),
      printer_(
          std::make_unique<ComposablePrinter>(LogDecorators{std::make_shared<TimestampDecorator>(),
                                                            std::make_shared<PrefixDecorator>()},
                                              [this](const std::string& line) { write(line); })) {}

DiagnosticLog::~DiagnosticLog() {
  if (file_ != nullptr) std::fclose(file_);
}

void DiagnosticLog::log(const LogEntry& entry) {
  printer_->log(entry);
}

bool DiagnosticLog::open() {
  if (file_ != nullptr) return true;
  // A failure to create the directory is not checked here; it shows when the open below fails, and
  // the next line tries again.
  std::error_code ignored;
  const std::filesystem::path file(path_);
  std::filesystem::create_directories(file.parent_path(), ignored);
  ::chmod(file.parent_path().c_str(), 0700);
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // From here the stream owns the descriptor, and fclose releases both.
  file_ = ::fdopen(fd, "a");
  if (file_ == nullptr) {
    ::close(fd);
    return false;
  }
  struct stat info {};
  // Counting starts at the existing length, so text from earlier runs counts towards the limit.
  size_ = ::fstat(fd, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : 0;
  return true;
}

void DiagnosticLog::rotate() {
  std::fclose(file_);
  file_ = nullptr;
  std::error_code ignored;
  // Runs from the highest number down so that no file is overwritten before it has moved. If kKeep
  // were 3, ".2" would replace ".3", then ".1" become ".2", and the current file ".1".
  for (int i = kKeep - 1; i >= 1; --i) {
    std::filesystem::rename(path_ + "." + std::to_string(i), path_ + "." + std::to_string(i + 1),
                            ignored);
  }
  std::filesystem::rename(path_, path_ + ".1", ignored);
}

void DiagnosticLog::write(const std::string& line) {
  if (toStandardError_) {
    std::fputs(line.c_str(), stderr);
    std::fputc('\n', stderr);
  }
  if (!open()) return;
  std::fputs(line.c_str(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
  size_ += static_cast<std::int64_t>(line.size()) + 1;
  // Checked after the write, so a line is not split between files and the file may pass the limit
  // by part of that last line.
  if (size_ >= maxBytes_) rotate();
}

}  // namespace meridale
