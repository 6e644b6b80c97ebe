/*
 * Turns an extracted log entry into the lines to print. For each section the resolver supplies a
 * style, SectionRenderer applies it line by line, and borders and dividers are placed around the
 * result. The timestamp becomes a section of its own inside a box, and without a box it goes in
 * front of the first line.
 */
#include "tazel_logger/log_renderer.h"

#include "tazel_logger/iso_time.h"

namespace meridale {

std::vector<std::string> SectionRenderer::render(const LogSection& section,
                                                 const ResolvedSectionStyle& style) const {
  std::vector<std::string> out;
  if (section.lines.empty()) return out;
  out.reserve(section.lines.size());
  out.push_back(style.apply(section.lines.front()));
  if (section.lines.size() > 1) {
    // The emoji and bracket prefix belong to the first line only; the copied style keeps border
    // and colours for the lines that follow.
    ResolvedSectionStyle rest = style;
    rest.emojiPrefix.reset();
    rest.bracketPrefix.reset();
    for (std::size_t i = 1; i < section.lines.size(); ++i)
      out.push_back(rest.apply(section.lines[i]));
  }
  return out;
}

std::string_view LogRenderer::levelWord(LogLevel level) {
  switch (level) {
    case LogLevel::trace:
      return "TRACE";
    case LogLevel::debug:
      return "DEBUG";
    case LogLevel::info:
      return "INFO";
    case LogLevel::warning:
      return "WARN";
    case LogLevel::error:
      return "ERROR";
    case LogLevel::fatal:
      return "FATAL";
  }
  return "INFO";
}

std::vector<std::string> LogRenderer::render(const ExtractionResult& result, const LogStyle& style,
                                             const StyleResolver& resolver) const {
  const ResolvedBorderStyle border = resolver.resolveBorder(style, result.level);
  std::optional<std::string> timestamp;
  if (style.timestamp) {
    // A custom formatter replaces only the time itself; the level word is added either way, as in
    // " [WARN]".
    timestamp =
        style.timestampFormatter ? style.timestampFormatter(result.time) : iso8601Text(result.time);
    *timestamp += " [";
    *timestamp += levelWord(result.level);
    *timestamp += "]";
  }
  std::vector<LogSection> sections;
  if (timestamp && style.box) sections.push_back({SectionKind::timestamp, {*timestamp}});
  sections.insert(sections.end(), result.sections.begin(), result.sections.end());

  std::vector<std::string> out;
  if (border.top) out.push_back(*border.top);
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const auto sectionStyle = resolver.resolve(result.callerClass, sections[i].kind, result.level,
                                               result.callerMethod, style);
    for (auto& line : sections_.render(sections[i], sectionStyle)) out.push_back(std::move(line));
    // Dividers stand between sections, so three sections get two and the last is followed by the
    // bottom border.
    if (border.divider && i + 1 < sections.size()) out.push_back(*border.divider);
  }
  if (border.bottom) out.push_back(*border.bottom);
  // Runs after styling, so the timestamp stands ahead of any colour codes. An entry that produced
  // no lines has no front to extend and stays empty.
  if (timestamp && !style.box && !out.empty()) out.front() = *timestamp + " " + out.front();
  return out;
}

}  // namespace meridale
