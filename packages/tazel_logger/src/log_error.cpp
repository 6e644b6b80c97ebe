#include "tazel_logger/log_error.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace meridale {

namespace {
std::string demangledName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string full = status == 0 && name ? name.get() : type.name();
  const auto colon = full.rfind("::");
  return colon == std::string::npos ? full : full.substr(colon + 2);
}
}  // namespace

LogError LogError::of(const std::exception& error) {
  return LogError{demangledName(typeid(error)), error.what()};
}

LogError LogError::of(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return of(e);
  } catch (...) {
  }
  return LogError{"Unknown", "unknown error"};
}

LogError LogError::text(std::string message) {
  return LogError{"String", std::move(message)};
}

std::string LogError::toString() const {
  return type == "String" ? message : type + ": " + message;
}

StackTrace StackTrace::current(int skip) {
  void* addresses[64];
  const int count = ::backtrace(addresses, 64);
  std::unique_ptr<char*, void (*)(void*)> symbols(::backtrace_symbols(addresses, count), std::free);
  std::vector<std::string> frames;
  for (int i = 1 + skip; i < count && symbols; ++i) frames.emplace_back(symbols.get()[i]);
  return StackTrace(std::move(frames));
}

std::string StackTrace::toString() const {
  std::string out;
  for (std::size_t i = 0; i < frames_.size(); ++i) {
    out += "#" + std::to_string(i) + "  " + frames_[i] + "\n";
  }
  return out;
}

}  // namespace meridale
