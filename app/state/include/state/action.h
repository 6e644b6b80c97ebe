#pragma once

#include <QProperty>

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace meridale {

// Holds back the notifications of every atom written while it lives, so that observers see the
// writes of one action together. Groups nest. UI thread only.
class ActionScope {
 public:
  ActionScope() {
    Qt::beginPropertyUpdateGroup();
    ++depth();
  }
  ~ActionScope() {
    Qt::endPropertyUpdateGroup();
    if (--depth() > 0) return;
    // Derived values are current again: now run what waited for the outermost group to close.
    auto& queue = deferred();
    while (!queue.empty()) {
      auto next = std::move(queue.front());
      queue.erase(queue.begin());
      next();
    }
  }
  ActionScope(const ActionScope&) = delete;
  ActionScope& operator=(const ActionScope&) = delete;

  static bool isOpen() { return depth() > 0; }

  // Runs `work` now when no group is open, else right after the outermost one closes: code
  // that reads derived values (a resumed waiter) must not run while they are held back.
  static void afterGroup(std::function<void()> work) {
    if (!isOpen()) {
      work();
      return;
    }
    deferred().push_back(std::move(work));
  }

 private:
  static int& depth() {
    static thread_local int value = 0;
    return value;
  }
  static std::vector<std::function<void()>>& deferred() {
    static thread_local std::vector<std::function<void()>> queue;
    return queue;
  }
};

// A named action of a store ("_AppManager.getEntityById"). An asynchronous action batches the
// writes between two waits: it opens an ActionScope for each synchronous stretch, never across a
// co_await.
class Action {
 public:
  explicit Action(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }

  template <typename F>
  decltype(auto) run(F&& body) const {
    ActionScope scope;
    return std::forward<F>(body)();
  }

 private:
  std::string name_;
};

}  // namespace meridale
