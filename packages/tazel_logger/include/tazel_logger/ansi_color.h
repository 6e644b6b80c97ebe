#pragma once

#include <cstdint>
#include <string>

namespace meridale {

// A 24-bit console colour from an ARGB value (alpha ignored); -1 is no colour. The escape texts
// are made once, when the colour is.
class AnsiColor {
 public:
  explicit AnsiColor(std::int64_t value);

  static const AnsiColor none;
  static const AnsiColor white;
  static constexpr std::string_view reset = "\x1b[0m";

  std::int64_t value() const { return value_; }
  bool isNone() const { return value_ == -1; }
  const std::string& fg() const { return fg_; }    // ESC[38;2;r;g;bm, empty for none
  const std::string& bg() const { return bg_; }    // ESC[48;2;r;g;bm, empty for none
  const std::string& hex() const { return hex_; }  // "#RRGGBB"
  std::string toString() const;                    // "AnsiColor(#RRGGBB)" or "AnsiColor.none"

  friend bool operator==(const AnsiColor& a, const AnsiColor& b) { return a.value_ == b.value_; }

 private:
  std::int64_t value_;
  std::string fg_;
  std::string bg_;
  std::string hex_;
};

}  // namespace meridale
