#pragma once

#include <QProperty>

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace meridale {

// Runs `effect` with the value of `track` now and again whenever that value changes, until the
// reaction is disposed (or destroyed). `track` decides what the reaction depends on: every atom
// and computed value that it reads.
class Reaction {
 public:
  template <typename V>
  static std::unique_ptr<Reaction> make(std::string name, std::function<V()> track,
                                        std::function<void(const V&)> effect) {
    auto reaction = std::unique_ptr<Reaction>(new Reaction(std::move(name)));
    auto state = std::make_shared<Tracked<V>>();
    state->value.setBinding(std::move(track));
    state->notifier =
        state->value.addNotifier([raw = state.get(), effect] { effect(raw->value.value()); });
    effect(state->value.value());
    reaction->holder_ = state;
    return reaction;
  }

  const std::string& name() const { return name_; }
  void dispose() { holder_.reset(); }
  bool isDisposed() const { return holder_ == nullptr; }

 private:
  explicit Reaction(std::string name) : name_(std::move(name)) {}

  template <typename V>
  struct Tracked {
    QProperty<V> value;
    QPropertyNotifier notifier;
  };

  std::string name_;
  std::shared_ptr<void> holder_;
};

}  // namespace meridale
