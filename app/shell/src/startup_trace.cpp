/*
 * Writes each startup step to stderr with the milliseconds since the first traced one, but only if
 * MERIDALE_STARTUP_TRACE was set at the first call.
 */
#include "shell/startup_trace.h"

#include <QElapsedTimer>
#include <QtGlobal>

#include <cstdio>

namespace meridale {

void traceStartup(std::string_view step) {
  static const bool enabled = qEnvironmentVariableIsSet("MERIDALE_STARTUP_TRACE");
  if (!enabled) return;
  static QElapsedTimer clock;
  if (!clock.isValid()) clock.start();
  std::fprintf(stderr, "startup: %.*s %lld\n", static_cast<int>(step.size()), step.data(),
               static_cast<long long>(clock.elapsed()));
  std::fflush(stderr);
}

}  // namespace meridale
