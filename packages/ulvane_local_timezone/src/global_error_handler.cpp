#include "ulvane_local_timezone/global_error_handler.h"

namespace meridale {

namespace {
GlobalErrorHandler::Handler& handler() {
  static GlobalErrorHandler::Handler instance;
  return instance;
}
}  // namespace

void GlobalErrorHandler::set(Handler newHandler) {
  handler() = std::move(newHandler);
}

const GlobalErrorHandler::Handler& GlobalErrorHandler::get() {
  return handler();
}

void GlobalErrorHandler::report(const ErrorDetails& details) {
  const Handler current = handler();
  if (!current) return;
  try {
    current(details);
  } catch (...) {
    // The handler is the last stop; there is nobody left to tell.
  }
}

}  // namespace meridale
