#pragma once

#include <exception>
#include <functional>
#include <string>

#include <tazel_logger/log_error.h>

namespace meridale {

// An error caught where nobody could take it (a listener, a signal handler), described for the
// application's global handler.
struct ErrorDetails {
  std::exception_ptr exception;
  StackTrace stack;
  std::string library;
  std::string context;
};

// The application-wide sink for such errors. Without a handler they are dropped.
class GlobalErrorHandler {
 public:
  GlobalErrorHandler() = delete;
  using Handler = std::function<void(const ErrorDetails&)>;

  static void set(Handler handler);
  static const Handler& get();
  // Hands `details` to the handler; a failing handler is passed over.
  static void report(const ErrorDetails& details);
};

}  // namespace meridale
