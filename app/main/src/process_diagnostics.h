#pragma once

namespace meridale {

// What the window program's process tells about itself, set up before anything else runs: the
// console silent (the tick sound starts before the core's initialisation), warnings and errors to
// standard error and to a file the user can find and send, silent or not, and crash reports sent
// when a DSN is configured (none by default).
void startProcessDiagnostics();

}  // namespace meridale
