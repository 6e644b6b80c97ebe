#pragma once

#include <functional>
#include <memory>
#include <string>

#include "tazel_logger/logging_facility.h"

namespace meridale {

using TimestampFormatter = std::function<std::string(LogTime)>;
// Appends the formatted time to a line being built; the default formatter has one.
using TimestampAppender = void (*)(std::string& out, LogTime time);

// What a console printer draws. Set up by the decorators when the printer is made.
struct LogStyle {
  bool box = false;
  bool emoji = false;
  bool ansiColors = false;
  bool timestamp = false;
  bool prefix = true;
  int width = 120;  // of the box borders, in characters
  TimestampFormatter timestampFormatter;
  // Set only together with the formatter it matches.
  TimestampAppender timestampAppender = nullptr;
};

// Switches on one feature of a style.
class LogDecorator {
 public:
  virtual ~LogDecorator() = default;
  virtual void apply(LogStyle& style) const = 0;
};

using LogDecorators = std::vector<std::shared_ptr<const LogDecorator>>;

class BoxDecorator final : public LogDecorator {
 public:
  explicit BoxDecorator(int width) : width_(width) {}
  int width() const { return width_; }
  void apply(LogStyle& style) const override {
    style.box = true;
    style.width = width_;
  }

 private:
  int width_;
};

class EmojiDecorator final : public LogDecorator {
 public:
  void apply(LogStyle& style) const override { style.emoji = true; }
};

class AnsiColorDecorator final : public LogDecorator {
 public:
  void apply(LogStyle& style) const override { style.ansiColors = true; }
};

class PrefixDecorator final : public LogDecorator {
 public:
  void apply(LogStyle& style) const override { style.prefix = true; }
};

// Timestamps in local ISO-8601 time unless another formatter is given.
class TimestampDecorator final : public LogDecorator {
 public:
  TimestampDecorator();
  explicit TimestampDecorator(TimestampFormatter formatter) : formatter_(std::move(formatter)) {}
  void apply(LogStyle& style) const override {
    style.timestamp = true;
    style.timestampFormatter = formatter_;
    style.timestampAppender = appender_;
  }

 private:
  TimestampFormatter formatter_;
  TimestampAppender appender_ = nullptr;
};

}  // namespace meridale
