/*
 * Keeps a stack of pages and changes it as the app navigates. A location text goes through
 * resolve, which follows redirects and finds the match, and then through makePage or chainPages,
 * which build pages from it. go rebuilds the whole stack, push adds one page, replace swaps the
 * top one and pop takes it off. Pages are tied to those who wait for a result by their keys in
 * waiters_, and after a change the listeners are called.
 */
#include "shell/router.h"

#include <QPromise>

namespace meridale {

namespace {

using Promise = QPromise<std::any>;

// waiters_ holds the promises as void pointers, so the cast must name the type that push stored.
// The result goes in before finish(), since a finished promise takes no more results.
void settle(const std::shared_ptr<void>& waiter, std::any result) {
  auto promise = std::static_pointer_cast<Promise>(waiter);
  promise->addResult(std::move(result));
  promise->finish();
}

}  // namespace

Router::Router(std::shared_ptr<const RouteTable> table, Options options)
    : table_(std::move(table)), options_(std::move(options)) {
  // pages_ is still empty here, so the first pages get new keys.
  pages_ = chainPages(resolve(options_.initialLocation));
}

Router::~Router() {
  // Whoever still waits for a page hears that it went.
  for (auto& [key, waiter] : waiters_) settle(waiter, {});
}

// The app's redirect is asked first, then the shell's, then those of the matched routes. A
// redirect that leads elsewhere starts the round again with the new location, and the same extra
// goes along. The outcome holds either a match or an error text.
RouteResolution Router::resolve(const std::string& location, std::any extra) const {
  RouteResolution resolution{Location::parse(location), std::move(extra), std::nullopt, {}, 0};
  // True when a redirect sent the navigation elsewhere; false when it stays, or on an error.
  const auto follow = [&](const std::optional<std::string>& target) {
    if (!target) return false;
    const Location next = Location::parse(*target);
    // A redirect to the current location means staying. Otherwise a guard that sends to "/welcome"
    // would also redirect "/welcome" itself until the limit is hit.
    if (next.toString() == resolution.location.toString()) return false;
    // The count runs over all rounds of one resolve: with a limit of 5, the sixth redirect is an
    // error.
    if (++resolution.redirects > options_.redirectLimit) {
      resolution.error = "Too many redirects in a row, the last to " + next.toString();
      resolution.match.reset();
      return false;
    }
    resolution.location = next;
    return true;
  };
  for (;;) {
    RouteState plain;
    plain.location = resolution.location;
    plain.matchedLocation = resolution.location.path;
    plain.extra = resolution.extra;
    if (options_.redirect && follow(options_.redirect(plain))) continue;
    // follow also returns false on an error, so that case is told apart from staying here.
    if (!resolution.error.empty()) return resolution;

    resolution.match = table_->match(resolution.location);
    if (!resolution.match) {
      resolution.error = "No route for location: " + resolution.location.toString();
      return resolution;
    }
    const auto& chain = resolution.match->chain;
    bool redirected = false;
    if (const auto& shellRedirect = table_->shells().at(resolution.match->shell).redirect) {
      // The shell's redirect sees the state of the deepest page in the chain.
      redirected = follow(shellRedirect(makePage(resolution, int(chain.size()) - 1, {}).state));
    }
    for (std::size_t depth = 0; depth < chain.size() && !redirected && resolution.error.empty();
         ++depth) {
      // Parents are asked before their children, so a redirect on a parent also covers the pages
      // below it.
      if (const auto& routeRedirect = table_->node(chain[depth]).route->redirect) {
        redirected = follow(routeRedirect(makePage(resolution, int(depth), {}).state));
      }
    }
    if (!resolution.error.empty()) return resolution;
    if (!redirected) return resolution;
  }
}

// Without a match the result is an error page, and depth is not used. Otherwise depth picks the
// node in the chain, counted from the root.
RoutePage Router::makePage(const RouteResolution& resolution, int depth, std::string key) const {
  RoutePage page;
  page.key = std::move(key);
  page.state.location = resolution.location;
  page.state.extra = resolution.extra;
  page.state.pageKey = page.key;
  if (!resolution.match) {
    page.error = resolution.error;
    page.state.matchedLocation = resolution.location.path;
    return page;
  }
  const auto& match = *resolution.match;
  page.shell = match.shell;
  page.node = match.chain.at(static_cast<std::size_t>(depth));
  const auto& node = table_->node(page.node);
  page.state.name = node.route->name;
  page.state.fullPath = node.fullPath;
  page.state.pathParameters = match.pathParameters;
  // A parent gets its own part of the path: for "/items/7/edit" the page of "/items" has "/items".
  // The parameters suffice, because a child's pattern begins with its parent's.
  page.state.matchedLocation = table_->fill(page.node, match.pathParameters);
  if (node.route->arguments) page.arguments = node.route->arguments(page.state);
  return page;
}

// Compares with the current pages_, so it must run before they are replaced. Going from "/items/7"
// to "/items/8" keeps the key of "/items" and gives the item page a new one. A change in the query
// alone keeps the keys.
std::vector<RoutePage> Router::chainPages(const RouteResolution& resolution) {
  if (!resolution.match) return {makePage(resolution, 0, nextKey())};
  std::vector<RoutePage> pages;
  const auto& chain = resolution.match->chain;
  for (std::size_t depth = 0; depth < chain.size(); ++depth) {
    // A page that stays where it was keeps its key, so its view keeps its state.
    std::string key;
    RoutePage page = makePage(resolution, int(depth), {});
    if (depth < pages_.size() && pages_[depth].node == page.node &&
        pages_[depth].state.matchedLocation == page.state.matchedLocation) {
      key = pages_[depth].key;
    } else {
      key = nextKey();
    }
    page.key = key;
    page.state.pageKey = key;
    pages.push_back(std::move(page));
  }
  return pages;
}

void Router::go(const std::string& location, std::any extra) {
  auto pages = chainPages(resolve(location, std::move(extra)));
  // Pages that did not stay are gone: their pushers hear it.
  for (const auto& old : pages_) {
    const bool kept = std::any_of(pages.begin(), pages.end(),
                                  [&](const RoutePage& page) { return page.key == old.key; });
    if (kept) continue;
    if (auto found = waiters_.find(old.key); found != waiters_.end()) {
      auto waiter = found->second;
      waiters_.erase(found);
      settle(waiter, {});
    }
  }
  pages_ = std::move(pages);
  changed();
}

void Router::goNamed(const std::string& name, const RouteParams& pathParameters,
                     const RouteParams& query, std::any extra) {
  go(table_->namedLocation(name, pathParameters, query), std::move(extra));
}

// Adds just the deepest page of the chain, whereas go would put its parents below it too. The
// future ends with the result given to pop, or with an empty one if go drops the page or the
// router is destroyed.
QFuture<std::any> Router::push(const std::string& location, std::any extra) {
  const auto resolution = resolve(location, std::move(extra));
  RoutePage page = makePage(
      resolution, resolution.match ? int(resolution.match->chain.size()) - 1 : 0, nextKey());
  auto promise = std::make_shared<Promise>();
  promise->start();
  auto future = promise->future();
  // Entered before changed(), because a listener may pop the new page at once.
  waiters_[page.key] = promise;
  pages_.push_back(std::move(page));
  changed();
  return future;
}

QFuture<std::any> Router::pushNamed(const std::string& name, const RouteParams& pathParameters,
                                    const RouteParams& query, std::any extra) {
  return push(table_->namedLocation(name, pathParameters, query), std::move(extra));
}

void Router::replace(const std::string& location, std::any extra) {
  const auto resolution = resolve(location, std::move(extra));
  RoutePage page = makePage(
      resolution, resolution.match ? int(resolution.match->chain.size()) - 1 : 0, nextKey());
  if (!pages_.empty()) {
    // Whoever pushed the page that goes waits on for the one in its place.
    auto found = waiters_.find(pages_.back().key);
    if (found != waiters_.end()) {
      auto waiter = found->second;
      waiters_.erase(found);
      // The promise moves to the new key, so a later pop of the new page settles the original
      // push.
      waiters_[page.key] = waiter;
    }
    pages_.pop_back();
  }
  pages_.push_back(std::move(page));
  changed();
}

// Returns false and changes nothing when canPop() refuses.
bool Router::pop(std::any result) {
  if (!canPop()) return false;
  // Copied, since pop_back destroys the page that holds it.
  const std::string key = pages_.back().key;
  pages_.pop_back();
  std::shared_ptr<void> waiter;
  if (auto found = waiters_.find(key); found != waiters_.end()) {
    waiter = found->second;
    // Taken out of the map before the listeners run, so that nothing they do can settle it first.
    waiters_.erase(found);
  }
  changed();
  // The waiter hears last, when the listeners have already seen the shorter stack.
  if (waiter) settle(waiter, std::move(result));
  return true;
}

// The pointers lead into pages_ and hold only until the next navigation. They run from the bottom
// of the stack to the top.
std::vector<const RoutePage*> Router::pagesOf(int shell) const {
  std::vector<const RoutePage*> pages;
  for (const auto& page : pages_) {
    if (page.shell == shell) pages.push_back(&page);
  }
  return pages;
}

int Router::activeShell() const {
  return pages_.empty() ? -1 : pages_.back().shell;
}

std::string Router::location() const {
  return pages_.empty() ? std::string() : pages_.back().state.location.toString();
}

// The returned id is the one to give to removeListener. The counter only moves forward, so an id
// is not handed out again after a removal.
int Router::addListener(Listener listener) {
  listeners_[nextListener_] = std::move(listener);
  return nextListener_++;
}

void Router::removeListener(int id) {
  listeners_.erase(id);
}

void Router::changed() {
  // A listener may navigate or remove itself: call a copy.
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners) {
    if (listener) listener();
  }
}

// The counter is raised with each key and not set back, so no two pages of a router share an entry
// in waiters_.
std::string Router::nextKey() {
  return "page-" + std::to_string(++keyCounter_);
}

}  // namespace meridale
