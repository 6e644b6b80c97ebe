#pragma once

#include <optional>
#include <string>

#include "tazel_logger/ansi_color.h"
#include "tazel_logger/content_extractor.h"
#include "tazel_logger/log_level.h"
#include "tazel_logger/log_style.h"

namespace meridale {

// How one section is drawn.
struct ResolvedSectionStyle {
  std::string borderPrefix;
  std::optional<std::string> emojiPrefix;
  std::optional<std::string> bracketPrefix;
  std::optional<AnsiColor> textColor;
  std::optional<AnsiColor> backgroundColor;

  // Border outside the colours, then colours, emoji, caller prefix, the line and a reset.
  std::string apply(const std::string& line) const;
};

struct ResolvedBorderStyle {
  std::optional<std::string> top;
  std::optional<std::string> bottom;
  std::optional<std::string> divider;
};

class StyleResolver {
 public:
  ResolvedSectionStyle resolve(const std::optional<std::string>& callerClass, SectionKind kind,
                               LogLevel level, const std::optional<std::string>& callerMethod,
                               const LogStyle& style) const;
  ResolvedBorderStyle resolveBorder(const LogStyle& style, LogLevel level) const;

  static const AnsiColor& levelBackground(LogLevel level);
  static const AnsiColor& errorBackground();
  // The emoji of a level, none for trace.
  static std::optional<std::string> emoji(LogLevel level);
  // The same without a copy; null for none.
  static const char* emojiText(LogLevel level);
};

}  // namespace meridale
