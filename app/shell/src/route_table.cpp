/*
 * Turns nested route definitions into a flat list of nodes and translates between location texts
 * and those nodes. Location::parse splits a text into decoded segments, match compares them with
 * the nodes' patterns, and fill and namedLocation go the other way, from a node and parameters to
 * an encoded path. Nodes point into shells_, so that vector must not change once the constructor
 * has filled nodes_.
 */
#include "shell/route_table.h"

#include <QUrl>
#include <QUrlQuery>

#include <set>
#include <stdexcept>

namespace meridale {

namespace {

// Empty pieces are dropped, so "//a/b/" gives "a" and "b", and "/" gives no segments. Without a
// further slash, end is clamped to the size, and start then passes it and ends the loop.
std::vector<std::string> splitSegments(const std::string& path) {
  std::vector<std::string> segments;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start) segments.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return segments;
}

std::string joinSegments(const std::vector<std::string>& segments) {
  std::string path;
  for (const auto& segment : segments) path += "/" + segment;
  return path.empty() ? "/" : path;
}

std::string encodeQuery(const RouteParams& query) {
  QUrlQuery encoded;
  for (const auto& [key, value] : query) {
    encoded.addQueryItem(QString::fromStdString(key), QString::fromStdString(value));
  }
  return encoded.toString(QUrl::FullyEncoded).toStdString();
}

}  // namespace

// The segments are decoded while path stays encoded and loses spare slashes: "items//7/?tab=a"
// gives the segments "items" and "7", the path "/items/7" and the query tab=a. A fragment is not
// kept.
Location Location::parse(const std::string& text) {
  // One leading "/": two would make the rest a host name.
  const auto first = text.find_first_not_of('/');
  const QUrl url(
      QString::fromStdString("/" + (first == std::string::npos ? "" : text.substr(first))));
  Location location;
  for (const auto& segment : splitSegments(url.path(QUrl::FullyEncoded).toStdString())) {
    // Decoding comes after splitting, so "a%2Fb" stays one segment, "a/b", instead of becoming
    // two.
    location.segments.push_back(
        QUrl::fromPercentEncoding(QByteArray::fromStdString(segment)).toStdString());
  }
  location.path = url.path(QUrl::FullyEncoded).isEmpty()
                      ? "/"
                      : joinSegments(splitSegments(url.path(QUrl::FullyEncoded).toStdString()));
  for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
    // When a key is repeated, its last value stays.
    location.query[key.toStdString()] = value.toStdString();
  }
  return location;
}

std::string Location::toString() const {
  return query.empty() ? path : path + "?" + encodeQuery(query);
}

// The child is appended even if it starts with a slash: "/a" and "/b" give "/a/b".
std::string joinPaths(const std::string& parent, const std::string& child) {
  auto segments = splitSegments(parent);
  for (auto& segment : splitSegments(child)) segments.push_back(std::move(segment));
  return joinSegments(segments);
}

RouteTable::RouteTable(std::vector<ShellDefinition> shells) : shells_(std::move(shells)) {
  for (std::size_t shell = 0; shell < shells_.size(); ++shell) {
    for (const auto& route : shells_[shell].routes) add(route, "/", -1, static_cast<int>(shell));
  }
  std::set<std::string> names;
  for (const auto& node : nodes_) {
    // namedLocation takes the first node with a name, so a second one could never be reached.
    if (node.route->name && !names.insert(*node.route->name).second) {
      throw std::invalid_argument("Duplicate route name: " + *node.route->name);
    }
  }
}

// Stores a route ahead of its children, so a parent's index is smaller than theirs. Top-level
// routes have the parent -1, which ends the walk up in match.
void RouteTable::add(const RouteDefinition& route, const std::string& parentPath, int parent,
                     int shell) {
  Node node{&route, joinPaths(parentPath, route.path), {}, parent, shell};
  node.pattern = splitSegments(node.fullPath);
  for (const auto& segment : node.pattern) {
    if (segment == ":") throw std::invalid_argument("Unnamed parameter in " + node.fullPath);
  }
  nodes_.push_back(std::move(node));
  const int index = static_cast<int>(nodes_.size()) - 1;
  // A copy, because adding children can reallocate nodes_ and leave a reference dangling.
  const std::string fullPath = nodes_.back().fullPath;
  for (const auto& child : route.children) add(child, fullPath, index, shell);
}

int RouteTable::shellIndex(const std::string& navigator) const {
  for (std::size_t i = 0; i < shells_.size(); ++i) {
    if (shells_[i].navigator == navigator) return static_cast<int>(i);
  }
  return -1;
}

// A literal route must be declared before a parameter route of the same length: with "/items/:id"
// first, "/items/new" would match it with id "new".
std::optional<RouteTable::Match> RouteTable::match(const Location& location) const {
  // Nodes are stored depth first in declaration order, so the first full match wins.
  for (std::size_t index = 0; index < nodes_.size(); ++index) {
    const Node& candidate = nodes_[index];
    if (candidate.pattern.size() != location.segments.size()) continue;
    RouteParams parameters;
    bool matches = true;
    for (std::size_t i = 0; i < candidate.pattern.size() && matches; ++i) {
      const std::string& part = candidate.pattern[i];
      const std::string& segment = location.segments[i];
      if (part.front() == ':') {
        parameters[part.substr(1)] = segment;
      } else {
        matches = part == segment;
      }
    }
    if (!matches) continue;
    Match found{candidate.shell, {}, std::move(parameters)};
    for (int at = static_cast<int>(index); at >= 0;
         at = nodes_[static_cast<std::size_t>(at)].parent) {
      // Inserting at the front turns the walk from leaf to root into a chain from root to leaf. If
      // node 1 has parent 0, a match on 1 gives 0, 1.
      found.chain.insert(found.chain.begin(), at);
    }
    return found;
  }
  return std::nullopt;
}

// Parameters that the pattern does not use are ignored, so a parent can be filled from its child's
// parameters.
std::string RouteTable::fill(int index, const RouteParams& parameters) const {
  std::vector<std::string> segments;
  for (const auto& part : node(index).pattern) {
    if (part.front() != ':') {
      segments.push_back(part);
      continue;
    }
    const auto found = parameters.find(part.substr(1));
    // An empty value would vanish as a segment, and the path would then fit a shorter pattern.
    if (found == parameters.end() || found->second.empty()) {
      throw std::invalid_argument("Missing parameter " + part.substr(1) + " for " +
                                  node(index).fullPath);
    }
    // Encoding turns a slash within a value into "%2F", so parse reads it back as one segment.
    segments.push_back(
        QString::fromStdString(found->second).toUtf8().toPercentEncoding().toStdString());
  }
  return joinSegments(segments);
}

// With the pattern "/items/:id", id 7 and tab=a the result is "/items/7?tab=a". Routes without a
// name never compare equal and are passed over.
std::string RouteTable::namedLocation(const std::string& name, const RouteParams& pathParameters,
                                      const RouteParams& query) const {
  for (std::size_t index = 0; index < nodes_.size(); ++index) {
    if (nodes_[index].route->name != name) continue;
    const std::string path = fill(static_cast<int>(index), pathParameters);
    return query.empty() ? path : path + "?" + encodeQuery(query);
  }
  throw std::invalid_argument("No route named " + name);
}

}  // namespace meridale
