#pragma once

#include <functional>
#include <string>

namespace meridale::testing {

// The message of the E that `call` throws, or "<no error>" when it throws none (any other
// exception passes through to fail the test).
template <typename E>
std::string errorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const E& e) {
    return e.what();
  }
  return "<no error>";
}

}  // namespace meridale::testing
