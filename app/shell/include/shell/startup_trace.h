#pragma once

#include <string_view>

namespace meridale {

// How far a start got, on standard error, when MERIDALE_STARTUP_TRACE is set: the running program
// prints no log lines, and the start-up benchmark and the end-to-end start need to see each step
// as it ends. One line per step: "startup: <step> <milliseconds since the first step>".
void traceStartup(std::string_view step);

}  // namespace meridale
