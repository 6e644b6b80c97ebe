#pragma once

#include <any>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace meridale {

using RouteParams = std::map<std::string, std::string>;

// A location split into what routes read of it: "/entity/x?tab=2".
struct Location {
  std::string path;                   // "/entity/x": leading "/", no empty segment
  std::vector<std::string> segments;  // {"entity", "x"}, percent-decoded
  RouteParams query;                  // {"tab": "2"}; a key given twice keeps the last value

  // Parses a location; a missing leading "/" is added and empty segments dropped.
  static Location parse(const std::string& location);
  // The path followed by "?" and the query, or the path alone.
  std::string toString() const;
};

// What a page builder and a redirect read of one navigation.
struct RouteState {
  Location location;
  std::string matchedLocation;  // the matched route's path with its parameters filled in
  std::optional<std::string> name;
  std::string fullPath;  // the matched route's pattern, "/entity/:id"
  RouteParams pathParameters;
  std::any extra;       // empty when the navigation passed none
  std::string pageKey;  // unique to the page

  // The extra as T, or none when it is absent or of another type.
  template <typename T>
  const T* extraAs() const {
    return std::any_cast<T>(&extra);
  }
};

// A redirect returns the location to go to instead, or none to stay.
using Redirect = std::function<std::optional<std::string>(const RouteState&)>;
// A route's view arguments, made from the route state.
using RouteArguments = std::function<std::any(const RouteState&)>;

// How a page comes in: the platform's standard page, or the kit's zoom.
enum class PageKind { material, zoom };

struct RouteDefinition {
  std::string path;  // "/entity/:id", or relative for a child ("account", "/edit")
  std::optional<std::string> name;
  std::string view;  // the view's type in the QML module
  PageKind kind = PageKind::material;
  RouteArguments arguments;  // none: the view gets no arguments
  Redirect redirect;
  std::vector<RouteDefinition> children;
};

// A shell wraps the pages of its routes in a view of its own and has its own navigator.
struct ShellDefinition {
  std::string navigator;  // the key of the shell's navigator
  std::string view;       // the shell's view; empty: the page is shown as it is
  Redirect redirect;
  std::vector<RouteDefinition> routes;
};

// Joins a parent's full path and a child's path by segments: "/settings" + "/changelogs" gives
// "/settings/changelogs", "/" + "home" gives "/home".
std::string joinPaths(const std::string& parent, const std::string& child);

}  // namespace meridale
