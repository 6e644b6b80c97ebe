/*
 * Formats a chain of stack traces as text columns with number, member, library and position.
 * Frames that frame_kinds assigns to logging or the facility are left out. Column widths are
 * worked out for each trace, while the numbering runs on through the chain.
 */
#include "tazel_logger/stack_trace_parser.h"

#include <algorithm>

#include "frame_kinds.h"

namespace meridale {

namespace {

std::string padRight(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// Missing numbers are written as null, so a frame without a position reads "null:null".
std::string location(const StackFrame& frame) {
  return (frame.line ? std::to_string(*frame.line) : "null") + ":" +
         (frame.column ? std::to_string(*frame.column) : "null");
}

}  // namespace

std::vector<std::string> StackTraceParser::parse(const StackTraceChain& chain) const {
  std::vector<std::string> lines;
  int number = 0;
  for (const auto& trace : chain) {
    // Pointers into the trace's own cached frames, which outlive this loop pass.
    std::vector<const StackFrame*> kept;
    for (const auto& frame : trace.parsedFrames()) {
      if (frame_kinds::isLoggingFrame(frame) || frame_kinds::isFacilityFrame(frame)) continue;
      kept.push_back(&frame);
      // Counts kept frames only and starts afresh for each trace. A limit of 0 or less never
      // matches, so all frames pass.
      if (static_cast<int>(kept.size()) == frameLimit_) break;
    }
    if (kept.empty()) continue;
    // Widths have to be known before the first line is written, hence two passes over the kept
    // frames.
    std::size_t memberWidth = 0, libraryWidth = 0, locationWidth = 0;
    for (const StackFrame* frame : kept) {
      memberWidth = std::max(memberWidth, frame->member.value_or("<anonymous>").size());
      libraryWidth = std::max(libraryWidth, frame->library.size());
      locationWidth = std::max(locationWidth, location(*frame).size());
    }
    const std::size_t numberWidth = std::to_string(kept.size()).size();
    for (const StackFrame* frame : kept) {
      std::string line = "#" + padRight(std::to_string(number), numberWidth) + " ";
      line += padRight(frame->member.value_or("<anonymous>"), memberWidth + 2);
      line += padRight(frame->library, libraryWidth + 2);
      line += padRight(location(*frame), locationWidth);
      lines.push_back(std::move(line));
      ++number;
    }
  }
  return lines;
}

}  // namespace meridale
