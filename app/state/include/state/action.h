#pragma once

#include <QProperty>

#include <string>
#include <type_traits>
#include <utility>

namespace meridale {

// Holds back the notifications of every atom written while it lives, so that observers see the
// writes of one action together. Groups nest.
class ActionScope {
 public:
  ActionScope() { Qt::beginPropertyUpdateGroup(); }
  ~ActionScope() { Qt::endPropertyUpdateGroup(); }
  ActionScope(const ActionScope&) = delete;
  ActionScope& operator=(const ActionScope&) = delete;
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
