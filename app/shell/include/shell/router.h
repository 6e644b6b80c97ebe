#pragma once

#include <QFuture>

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/route.h"
#include "shell/route_table.h"

namespace meridale {

// One page on a navigator's stack.
struct RoutePage {
  std::string key;
  int shell = -1;  // -1: the error page, on the root navigator above every shell
  int node = -1;   // the route of the table; -1 for the error page
  RouteState state;
  std::any arguments;  // what the route's arguments made of the state
  std::string error;   // the error page's reason
};

// Where a navigation ends after every redirect: a match, or the error that sends it to the
// error page (no route, or too many redirects in a row).
struct RouteResolution {
  Location location;
  std::any extra;
  std::optional<RouteTable::Match> match;
  std::string error;
  int redirects = 0;
};

// The router over the route table: redirects (top-level, then the matched shell, then each
// matched route from the outermost in), and one page stack per navigator kept as one list of
// pages bottom to top. Pure: no window, no engine; views follow it through its listeners.
class Router {
 public:
  struct Options {
    std::string initialLocation = "/";
    Redirect redirect;  // the top-level redirect, before every other
    int redirectLimit = 5;
  };
  using Listener = std::function<void()>;

  Router(std::shared_ptr<const RouteTable> table, Options options);
  ~Router();
  Router(const Router&) = delete;
  Router& operator=(const Router&) = delete;

  const RouteTable& table() const { return *table_; }

  // Follows the redirects from `location` and matches the result. Reads the redirects' sources
  // as they are now; changes nothing.
  RouteResolution resolve(const std::string& location, std::any extra = {}) const;

  // The stack becomes the matched route and its parents (pages that stay keep their keys).
  void go(const std::string& location, std::any extra = {});
  void goNamed(const std::string& name, const RouteParams& pathParameters = {},
               const RouteParams& query = {}, std::any extra = {});
  // Puts the matched route on top; the future gives what the page pops with (empty when it
  // pops without a result or is removed by another navigation).
  QFuture<std::any> push(const std::string& location, std::any extra = {});
  QFuture<std::any> pushNamed(const std::string& name, const RouteParams& pathParameters = {},
                              const RouteParams& query = {}, std::any extra = {});
  // Puts the matched route in place of the top page.
  void replace(const std::string& location, std::any extra = {});
  bool canPop() const { return pages_.size() > 1; }
  // Removes the top page and hands `result` to whoever pushed it; false when it is the last.
  bool pop(std::any result = {});

  const std::vector<RoutePage>& pages() const { return pages_; }
  // The pages of one navigator (a shell's index, or -1 for the root), bottom to top.
  std::vector<const RoutePage*> pagesOf(int shell) const;
  // The shell of the top page; -1 when the error page is on top.
  int activeShell() const;
  // The top page's location as navigated (after redirects).
  std::string location() const;

  int addListener(Listener listener);
  void removeListener(int id);

 private:
  RoutePage makePage(const RouteResolution& resolution, int depth, std::string key) const;
  std::vector<RoutePage> chainPages(const RouteResolution& resolution);
  void removeFrom(std::size_t index);
  void changed();
  std::string nextKey();

  std::shared_ptr<const RouteTable> table_;
  Options options_;
  std::vector<RoutePage> pages_;
  std::map<std::string, std::shared_ptr<void>> waiters_;  // by page key
  std::map<int, Listener> listeners_;
  int nextListener_ = 0;
  int keyCounter_ = 0;
};

}  // namespace meridale
