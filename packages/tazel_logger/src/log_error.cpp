/*
 * Turns exceptions and raw return addresses into printable errors and stack traces. A trace starts
 * as captured addresses, as text lines or as parsed frames, and the other forms are derived when
 * first asked for and then kept in Data. Capturing is therefore cheap, and the symbol lookup is
 * paid for by whoever reads the frames. The const readers fill these caches without a lock, so one
 * trace must not be read from two threads at once.
 */
#include "tazel_logger/log_error.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "tazel_logger/type_name.h"

namespace meridale {

namespace {

// "ns::Class::method(int) const" -> "ns::Class::method": the parameter list of the outermost
// function and the qualifiers after it go; those of enclosing functions (lambdas) stay.
std::string withoutParameters(const std::string& name) {
  const auto end = name.find_last_of(')');
  if (end == std::string::npos) return name;
  // The set holds the letters of const, volatile and noexcept, plus space and &. Any other
  // character after the last bracket means that it does not close the outermost parameter list:
  // "f()::count" is returned whole.
  if (name.find_first_not_of(" &constvolatilnexcp", end + 1) != std::string::npos) return name;
  // Matching brackets from the end finds the start of the whole list even with nested ones:
  // "f(void (*)(int))" is cut down to "f".
  int depth = 0;
  for (std::size_t i = end + 1; i-- > 0;) {
    if (name[i] == ')') ++depth;
    if (name[i] == '(' && --depth == 0) return name.substr(0, i);
  }
  return name;
}

// A null or empty symbol leaves the member unset, which lineOf later prints as <anonymous>.
StackFrame frameFromSymbol(const std::string& library, const char* symbol) {
  StackFrame frame{library, std::nullopt, std::nullopt, std::nullopt};
  if (symbol && *symbol) frame.member = withoutParameters(demangle(symbol));
  return frame;
}

// Reads "/path/lib.so(_ZN3foo3barEv+0x1d) [0x7f00]"; anything else is kept as the library.
StackFrame frameFromLine(const std::string& line) {
  const auto open = line.find('(');
  const auto close = open == std::string::npos ? std::string::npos : line.find(')', open);
  if (close == std::string::npos) return StackFrame{line, std::nullopt, std::nullopt, std::nullopt};
  std::string symbol = line.substr(open + 1, close - open - 1);
  // Cuts the offset, so "_ZN3foo3barEv+0x1d" can be demangled. A line with only "(+0x1d)" leaves
  // an empty symbol and thus a frame without a member.
  if (const auto plus = symbol.rfind('+'); plus != std::string::npos) symbol.resize(plus);
  return frameFromSymbol(line.substr(0, open), symbol.c_str());
}

std::string lineOf(const StackFrame& frame) {
  std::string line = frame.member.value_or("<anonymous>");
  line += " (";
  line += frame.library;
  for (const auto& number : {frame.line, frame.column}) {
    if (!number) continue;
    line += ':';
    line += std::to_string(*number);
  }
  line += ")";
  return line;
}

}  // namespace

StackFrame resolve(void* address) {
  Dl_info info{};
  // A return address points just past the call; look up the call itself.
  void* call = static_cast<char*>(address) - 1;
  if (::dladdr(call, &info) == 0) {
    return StackFrame{"<unknown>", std::nullopt, std::nullopt, std::nullopt};
  }
  // dladdr can find the library and still have no symbol for the address, as with functions that
  // are not exported; dli_sname is null then.
  return frameFromSymbol(info.dli_fname ? info.dli_fname : "<unknown>", info.dli_sname);
}

// The forms a trace can take. Lines and frames are optional so that "not derived yet" differs from
// "derived and empty".
struct StackTrace::Data {
  std::vector<void*> addresses;
  std::vector<std::optional<StackFrame>> resolved;  // by address, filled as frames are read
  std::optional<std::vector<std::string>> lines;
  std::optional<std::vector<StackFrame>> frames;
};

LogError LogError::of(const std::exception& error) {
  return LogError{runtimeTypeName(typeid(error)), error.what()};
}

LogError LogError::of(const std::exception_ptr& error) {
  try {
    // Rethrowing is the way to look inside an exception_ptr, but a null one must not be rethrown.
    // It falls through to the unknown error below, as do exceptions that do not derive from
    // std::exception.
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
  // The type "String" marks plain text from text(), which is shown without a type in front.
  return type == "String" ? message : type + ": " + message;
}

StackTrace::StackTrace(std::vector<std::string> frames) : data_(std::make_shared<Data>()) {
  data_->lines = std::move(frames);
}

StackTrace::StackTrace(std::vector<StackFrame> frames) : data_(std::make_shared<Data>()) {
  data_->frames = std::move(frames);
}

StackTrace StackTrace::current(int skip) {
  void* addresses[64];
  const int count = ::backtrace(addresses, 64);
  StackTrace trace;
  trace.data_ = std::make_shared<Data>();
  // Entry 0 is this function itself. A skip of 2 starts at addresses[3], and a negative skip
  // counts as 0.
  const int first = 1 + (skip > 0 ? skip : 0);
  // When the skip covers the whole stack, the trace stays empty.
  if (count > first) trace.data_->addresses.assign(addresses + first, addresses + count);
  return trace;
}

const std::vector<StackFrame>& StackTrace::parsedFrames() const {
  static const std::vector<StackFrame> none;
  if (!data_) return none;
  Data& d = *data_;
  if (!d.frames) {
    std::vector<StackFrame> frames;
    if (d.lines) {
      for (const auto& line : *d.lines) frames.push_back(frameFromLine(line));
    } else {
      // frameAt() calls back into this method once frames or lines are set. Neither is set here,
      // so it resolves the address instead, which is why the list is built in a local and stored
      // last.
      for (std::size_t i = 0; i < d.addresses.size(); ++i) frames.push_back(frameAt(i));
    }
    d.frames = std::move(frames);
  }
  return *d.frames;
}

std::size_t StackTrace::frameCount() const {
  if (!data_) return 0;
  if (data_->frames) return data_->frames->size();
  if (data_->lines) return data_->lines->size();
  return data_->addresses.size();
}

// Resolves just the one address asked for. An index past the end throws std::out_of_range, and a
// trace without data must be ruled out first, for instance with frameCount().
const StackFrame& StackTrace::frameAt(std::size_t index) const {
  Data& d = *data_;
  if (d.frames || d.lines) return parsedFrames().at(index);
  // Sized once to the full count, so references handed out earlier stay valid while more frames
  // are resolved.
  if (d.resolved.size() != d.addresses.size()) d.resolved.resize(d.addresses.size());
  auto& frame = d.resolved.at(index);
  if (!frame) frame = resolve(d.addresses[index]);
  return *frame;
}

const std::vector<std::string>& StackTrace::frames() const {
  static const std::vector<std::string> none;
  if (!data_) return none;
  if (!data_->lines) {
    std::vector<std::string> lines;
    for (const auto& frame : parsedFrames()) lines.push_back(lineOf(frame));
    data_->lines = std::move(lines);
  }
  return *data_->lines;
}

bool StackTrace::empty() const {
  if (!data_) return true;
  if (data_->lines) return data_->lines->empty();
  if (data_->frames) return data_->frames->empty();
  return data_->addresses.empty();
}

std::string StackTrace::toString() const {
  std::string out;
  const auto& lines = frames();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out += '#';
    out += std::to_string(i);
    out += "  ";
    out += lines[i];
    out += '\n';
  }
  return out;
}

}  // namespace meridale
