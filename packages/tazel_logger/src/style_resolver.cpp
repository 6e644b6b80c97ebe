/*
 * Decides how the parts of a log entry look and applies that to text. resolve() works out prefixes
 * and colours for one section, apply() puts them around a single line, and resolveBorder() makes
 * the top, bottom and divider lines of a box. Emoji and caller prefix are given to the message
 * section only.
 */
#include "tazel_logger/style_resolver.h"

namespace meridale {

namespace {

// A count of 0 or less gives an empty string.
std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// A colour can be set and still stand for no colour; both cases count as absent.
bool present(const std::optional<AnsiColor>& color) {
  return color && !color->isNone();
}

}  // namespace

std::string ResolvedSectionStyle::apply(const std::string& line) const {
  const bool colored = present(backgroundColor) || present(textColor);
  if (borderPrefix.empty() && !emojiPrefix && !bracketPrefix && !colored) return line;
  // The border goes in before the colour codes, so the box edge at the side stays uncoloured. The
  // reset at the end keeps the colour from running into the next line.
  std::string out = borderPrefix;
  if (colored) {
    if (backgroundColor) out += backgroundColor->bg();
    if (textColor) out += textColor->fg();
  }
  if (emojiPrefix) out += *emojiPrefix;
  if (bracketPrefix) out += *bracketPrefix;
  out += line;
  if (colored) out += AnsiColor::reset;
  return out;
}

const AnsiColor& StyleResolver::levelBackground(LogLevel level) {
  // Static, so the returned references stay valid for the rest of the process.
  static const AnsiColor trace(0xFF1E1E1E), debug(0xFF32002D), info(0xFF00173B),
      warning(0xFF3D2800), error(0xFF320000), fatal(0xFF32002D), other(0xFF3C3C3C);
  switch (level) {
    case LogLevel::trace:
      return trace;
    case LogLevel::debug:
      return debug;
    case LogLevel::info:
      return info;
    case LogLevel::warning:
      return warning;
    case LogLevel::error:
      return error;
    case LogLevel::fatal:
      return fatal;
  }
  return other;
}

const AnsiColor& StyleResolver::errorBackground() {
  static const AnsiColor color(0xFF320000);
  return color;
}

std::optional<std::string> StyleResolver::emoji(LogLevel level) {
  const char* text = emojiText(level);
  return text ? std::optional<std::string>(text) : std::nullopt;
}

// Null means that the level has no emoji, as for trace; emoji() turns it into an empty optional.
const char* StyleResolver::emojiText(LogLevel level) {
  switch (level) {
    case LogLevel::trace:
      return nullptr;
    case LogLevel::debug:
      return "\U0001F41B";
    case LogLevel::info:
      return "\U0001F4A1";
    case LogLevel::warning:
      return "\u26A0\uFE0F";
    case LogLevel::error:
      return "\u26D4";
    case LogLevel::fatal:
      return "\U0001F47E";
  }
  return nullptr;
}

ResolvedSectionStyle StyleResolver::resolve(const std::optional<std::string>& callerClass,
                                            SectionKind kind, LogLevel level,
                                            const std::optional<std::string>& callerMethod,
                                            const LogStyle& style) const {
  ResolvedSectionStyle resolved;
  if (style.box) resolved.borderPrefix = "\u2502 ";
  const bool message = kind == SectionKind::message;
  if (message && style.emoji) {
    if (auto symbol = emoji(level)) resolved.emojiPrefix = *symbol + " ";
  }
  if (message && style.prefix) {
    // Class "Cart" and method "add" give "[Cart.add] "; when just one is known, it stands alone,
    // as in "[Cart] ".
    if (callerClass && callerMethod) {
      resolved.bracketPrefix = "[" + *callerClass + "." + *callerMethod + "] ";
    } else if (callerClass || callerMethod) {
      resolved.bracketPrefix = "[" + (callerClass ? *callerClass : *callerMethod) + "] ";
    }
  }
  if (style.ansiColors) {
    switch (kind) {
      case SectionKind::message:
      case SectionKind::timestamp:
        resolved.textColor = AnsiColor::white;
        resolved.backgroundColor = levelBackground(level);
        break;
      case SectionKind::error:
        resolved.textColor = AnsiColor::white;
        resolved.backgroundColor = errorBackground();
        break;
      // These sections keep the terminal's own colours.
      case SectionKind::data:
      case SectionKind::context:
      case SectionKind::stackTrace:
        break;
    }
  }
  return resolved;
}

ResolvedBorderStyle StyleResolver::resolveBorder(const LogStyle& style, LogLevel level) const {
  // With all three lines unset, the renderer adds neither borders nor dividers.
  if (!style.box) return {};
  // The corner takes one column: a width of 80 gives a corner and 79 dashes. A width of 1 or less
  // leaves the corner alone.
  const int rest = style.width > 1 ? style.width - 1 : 0;
  ResolvedBorderStyle border{"\u250C" + repeat("\u2500", rest), "\u2514" + repeat("\u2500", rest),
                             "\u251C" + repeat("\u2504", rest)};
  if (style.ansiColors) {
    const std::string open = levelBackground(level).bg() + AnsiColor::white.fg();
    // Each line is rewritten in place and closed with its own reset, because other lines are
    // printed between them.
    for (auto* line : {&border.top, &border.bottom, &border.divider}) {
      **line = open + **line + std::string(AnsiColor::reset);
    }
  }
  return border;
}

}  // namespace meridale
