/*
 * Splits a packed colour value into its hex text and its 24-bit foreground and background terminal
 * sequences, all built once at construction.
 */
#include "tazel_logger/ansi_color.h"

#include <cstdio>

namespace meridale {

const AnsiColor AnsiColor::none(-1);
const AnsiColor AnsiColor::white(0xFFFFFFFF);

AnsiColor::AnsiColor(std::int64_t value) : value_(value) {
  // Bits above the low 24 are ignored: 0xFF102030 gives 16, 32, 48 and the text "#102030".
  const unsigned red = (value >> 16) & 0xFF;
  const unsigned green = (value >> 8) & 0xFF;
  const unsigned blue = value & 0xFF;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", red, green, blue);
  hex_ = buffer;
  if (isNone()) return;
  const std::string rgb =
      std::to_string(red) + ";" + std::to_string(green) + ";" + std::to_string(blue) + "m";
  fg_ = "\x1b[38;2;" + rgb;
  bg_ = "\x1b[48;2;" + rgb;
}

std::string AnsiColor::toString() const {
  return isNone() ? "AnsiColor.none" : "AnsiColor(" + hex_ + ")";
}

}  // namespace meridale
