/*
 * Turns field paths between their dotted text and a list of segments, and walks such a list
 * through a document's data to read a nested field. Paths made from text or from segments are both
 * checked for empty segments before use.
 */
#include "firestore/firestore_types.h"

#include <cctype>

#include "firestore/firestore_exception.h"

namespace meridale {

namespace {

// "a.b" gives two segments; "", ".a" and "a..b" each leave an empty one and throw.
std::vector<std::string> splitDotted(const std::string& dotted) {
  std::vector<std::string> segments;
  std::string::size_type start = 0;
  while (true) {
    const auto dot = dotted.find('.', start);
    // For the last segment dot is npos, and the resulting huge length makes substr take the rest.
    segments.push_back(dotted.substr(start, dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  for (const auto& segment : segments) {
    if (segment.empty()) throw FirestoreException("invalid-argument", "bad field path: " + dotted);
  }
  return segments;
}

bool isPlainIdentifier(const std::string& segment) {
  // The casts matter: a negative char passed to the cctype functions is undefined behaviour.
  if (segment.empty() || std::isdigit(static_cast<unsigned char>(segment[0]))) return false;
  for (const char c : segment) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  }
  return true;
}

}  // namespace

FieldPath::FieldPath(const char* dotted) : segments_(splitDotted(dotted)) {}

FieldPath::FieldPath(const std::string& dotted) : segments_(splitDotted(dotted)) {}

// Segments are taken as they are, so a field name holding a dot stays one segment.
FieldPath FieldPath::of(std::vector<std::string> segments) {
  for (const auto& segment : segments) {
    if (segment.empty()) throw FirestoreException("invalid-argument", "empty field path segment");
  }
  FieldPath path;
  path.segments_ = std::move(segments);
  return path;
}

FieldPath FieldPath::documentId() {
  return of({"__name__"});
}

std::string FieldPath::canonical() const {
  std::string out;
  for (const auto& segment : segments_) {
    if (!out.empty()) out += '.';
    if (isPlainIdentifier(segment)) {
      out += segment;
      continue;
    }
    out += '`';
    for (const char c : segment) {
      // Inside backticks these two need a backslash: a`b is written as `a\`b`.
      if (c == '`' || c == '\\') out += '\\';
      out += c;
    }
    out += '`';
  }
  return out;
}

// A missing field and a step into something that is not an object both give null, just like a
// stored null. An empty path gives the whole data.
Json DocumentSnapshot::get(const FieldPath& field) const {
  const Json* node = &data;
  for (const auto& segment : field.segments()) {
    if (!node->is_object()) return nullptr;
    const auto found = node->find(segment);
    if (found == node->end()) return nullptr;
    node = &*found;
  }
  return *node;
}

}  // namespace meridale
