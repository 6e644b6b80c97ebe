#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/route.h"

namespace meridale {

// The declarative table flattened: every route with its full path, its parent and its shell.
// Built once; names are unique and patterns well formed, or construction throws
// std::invalid_argument.
class RouteTable {
 public:
  struct Node {
    const RouteDefinition* route;
    std::string fullPath;              // "/entity/:id/edit"
    std::vector<std::string> pattern;  // {"entity", ":id", "edit"}
    int parent = -1;                   // index of the parent route, -1 at a shell's top
    int shell = 0;
  };
  struct Match {
    int shell = 0;
    std::vector<int> chain;  // node indices from the shell's top route down to the matched one
    RouteParams pathParameters;
  };

  explicit RouteTable(std::vector<ShellDefinition> shells);
  RouteTable(const RouteTable&) = delete;
  RouteTable& operator=(const RouteTable&) = delete;

  const std::vector<ShellDefinition>& shells() const { return shells_; }
  const std::vector<Node>& nodes() const { return nodes_; }
  const Node& node(int index) const { return nodes_.at(static_cast<std::size_t>(index)); }
  int shellIndex(const std::string& navigator) const;

  // The first route, in declaration order and depth first, whose full pattern matches every
  // segment of the location; none when no route does.
  std::optional<Match> match(const Location& location) const;
  // A node's pattern with the parameters filled in: its matched location.
  std::string fill(int node, const RouteParams& parameters) const;
  // The location of the route named `name`, with the query appended. Throws
  // std::invalid_argument for an unknown name or a missing parameter.
  std::string namedLocation(const std::string& name, const RouteParams& pathParameters = {},
                            const RouteParams& query = {}) const;

 private:
  void add(const RouteDefinition& route, const std::string& parentPath, int parent, int shell);

  std::vector<ShellDefinition> shells_;
  std::vector<Node> nodes_;
};

}  // namespace meridale
