/*
 * Finds the class and method that made a log call by walking the captured stack traces from their
 * first frame on. Frames of the logger, the facility and the runtimes are passed over, and the
 * first remaining name that splits into a class and a method wins. The split relies on naming
 * style: leading pieces that start in lower case count as namespaces.
 */
#include "tazel_logger/caller_extractor.h"

#include <cctype>
#include <vector>

#include "frame_kinds.h"

namespace meridale {

namespace {

// Cuts at every "::" outside brackets of any kind.
std::vector<std::string> pieces(const std::string& member) {
  // "ns::Box<a::b>::run(int)" gives "ns", "Box<a::b>" and "run(int)"; the "::" inside the angle
  // brackets sits at depth 1 and does not cut.
  std::vector<std::string> out;
  std::string current;
  int depth = 0;
  for (std::size_t i = 0; i < member.size(); ++i) {
    const char c = member[i];
    if (c == '(' || c == '<' || c == '{' || c == '[') ++depth;
    if ((c == ')' || c == '>' || c == '}' || c == ']') && depth > 0) --depth;
    if (depth == 0 && c == ':' && i + 1 < member.size() && member[i + 1] == ':') {
      out.push_back(current);
      current.clear();
      ++i;
      continue;
    }
    current += c;
  }
  out.push_back(current);
  return out;
}

// "init(int)" -> "init", "Box<int>" -> "Box": what lies in brackets goes.
std::string bare(const std::string& piece) {
  std::string out;
  int depth = 0;
  for (char c : piece) {
    if (c == '(' || c == '<') {
      ++depth;
    } else if ((c == ')' || c == '>') && depth > 0) {
      --depth;
    } else if (depth == 0) {
      out += c;
    }
  }
  return out;
}

bool isNamespace(const std::string& piece) {
  return piece == "(anonymous namespace)" || piece.empty() ||
         std::islower(static_cast<unsigned char>(piece[0]));
}

std::string stripMemberChars(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != '<' && c != '>' && c != '(' && c != ')') out += c;
  }
  return out;
}

}  // namespace

std::optional<Caller> CallerExtractor::fromMember(const std::string& member) {
  auto parts = pieces(member);
  std::size_t first = 0;
  while (first < parts.size() && isNamespace(parts[first])) ++first;
  // A class and something after it are required, so a free function such as "ns::run()" yields
  // nothing: both of its pieces pass as namespaces.
  if (parts.size() - first < 2) return std::nullopt;
  const std::string className = bare(parts[first]);
  // An anonymous function directly in a class keeps its name without the brackets.
  const std::string& method = parts[first + 1];
  const bool lambda = method.starts_with("{");
  std::string methodName = lambda ? stripMemberChars(method) : bare(method);
  if (className.empty() || methodName.empty()) return std::nullopt;
  return Caller{className, methodName};
}

std::optional<Caller> CallerExtractor::extract(const StackTraceChain& chain) const {
  try {
    for (const auto& trace : chain) {
      for (std::size_t i = 0; i < trace.frameCount(); ++i) {
        const StackFrame& frame = trace.frameAt(i);
        if (frame_kinds::isLoggingFrame(frame) || frame_kinds::isFacilityFrame(frame) ||
            frame_kinds::isCoreFrame(frame) || !frame.member) {
          continue;
        }
        // A frame whose name has no class and method does not end the search; the next frame is
        // tried.
        if (auto caller = fromMember(*frame.member)) return caller;
      }
    }
  } catch (...) {
  }
  return std::nullopt;
}

}  // namespace meridale
