#pragma once

#include <string>
#include <vector>

#include "tazel_logger/content_extractor.h"
#include "tazel_logger/log_style.h"
#include "tazel_logger/style_resolver.h"

namespace meridale {

// The lines of one section: emoji and caller prefix on the first line only.
class SectionRenderer {
 public:
  std::vector<std::string> render(const LogSection& section,
                                  const ResolvedSectionStyle& style) const;
};

// Assembles borders, timestamp and sections into the output lines of one entry.
class LogRenderer {
 public:
  std::vector<std::string> render(const ExtractionResult& result, const LogStyle& style,
                                  const StyleResolver& resolver) const;

  // "INFO", "WARN", ...
  static std::string_view levelWord(LogLevel level);

 private:
  SectionRenderer sections_;
};

}  // namespace meridale
