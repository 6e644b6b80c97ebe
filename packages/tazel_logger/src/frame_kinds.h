#pragma once

#include <string_view>

#include "tazel_logger/log_error.h"

namespace meridale::frame_kinds {

// Frames of the logging package itself: the facade, scoped loggers, the mixin, the printers.
// Everything in one program shares a library, so the C++ name tells them apart.
inline bool isLoggingFrame(const StackFrame& frame) {
  if (!frame.member) return false;
  constexpr std::string_view prefixes[] = {
      "meridale::TazelLogger",       "meridale::ScopedLogger",        "meridale::StackTrace",
      "meridale::ComposablePrinter", "meridale::ContentExtractor",    "meridale::CallerExtractor",
      "meridale::StackTraceParser",  "meridale::CloudJsonPrinterBase"};
  for (auto prefix : prefixes) {
    if (frame.member->starts_with(prefix)) return true;
  }
  return false;
}

// Frames of the hierarchical logging facility.
inline bool isFacilityFrame(const StackFrame& frame) {
  return frame.member && (frame.member->starts_with("meridale::NamedLogger") ||
                          frame.member->starts_with("meridale::LoggingFacility"));
}

// Frames of the C and C++ runtimes.
inline bool isCoreFrame(const StackFrame& frame) {
  std::string_view library = frame.library;
  if (const auto slash = library.rfind('/'); slash != std::string_view::npos) {
    library.remove_prefix(slash + 1);
  }
  constexpr std::string_view libraries[] = {"libc.so", "libstdc++.so", "ld-linux", "libgcc_s.so",
                                            "libm.so"};
  for (auto prefix : libraries) {
    if (library.starts_with(prefix)) return true;
  }
  if (!frame.member) return false;
  constexpr std::string_view members[] = {"std::", "__gnu_cxx::", "__libc_", "_start"};
  for (auto prefix : members) {
    if (frame.member->starts_with(prefix)) return true;
  }
  return false;
}

}  // namespace meridale::frame_kinds
