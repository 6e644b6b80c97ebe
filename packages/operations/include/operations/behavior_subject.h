#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "operations/stream.h"

namespace meridale {

// A broadcast stream that remembers the last value added and hands it to each new listener
// first. Closing tells every listener it is done and lets no new one in. A listener callback
// that throws is passed over.
template <typename T>
class BehaviorSubject final : public Stream<T> {
 public:
  BehaviorSubject() : state_(std::make_shared<State>()) {}
  ~BehaviorSubject() override { state_->listeners.clear(); }

  bool hasValue() const { return state_->value.has_value(); }
  const std::optional<T>& value() const { return state_->value; }
  bool isClosed() const { return state_->closed; }
  std::size_t listenerCount() const { return state_->listeners.size(); }

  void add(T value) {
    if (state_->closed) return;
    state_->value = std::move(value);
    post([current = *state_->value](State& state) {
      for (const auto& listener : snapshot(state)) {
        if (listener->active && listener->onData) guarded([&] { listener->onData(current); });
      }
    });
  }

  void addError(std::exception_ptr error) {
    if (state_->closed) return;
    post([error](State& state) {
      for (const auto& listener : snapshot(state)) {
        if (!listener->active) continue;
        if (listener->cancelOnError) detach(state, listener->id);
        if (listener->onError) guarded([&] { listener->onError(error); });
      }
    });
  }

  void close() {
    if (state_->closed) return;
    state_->closed = true;
    post([](State& state) {
      auto listeners = std::exchange(state.listeners, {});
      for (const auto& listener : listeners) {
        if (!listener->active) continue;
        listener->active = false;
        if (listener->onDone) guarded([&] { listener->onDone(); });
      }
    });
  }

  Subscription listen(DataCallback<T> onData, ErrorCallback onError = {}, DoneCallback onDone = {},
                      bool cancelOnError = false) override {
    if (state_->closed) {
      if (onDone) guarded(onDone);
      return Subscription();
    }
    auto listener =
        std::make_shared<Listener>(Listener{state_->nextId++, std::move(onData), std::move(onError),
                                            std::move(onDone), cancelOnError, true});
    state_->listeners.push_back(listener);
    if (state_->value && listener->onData) {
      const T current = *state_->value;
      guarded([&] { listener->onData(current); });
    }
    std::weak_ptr<State> weak = state_;
    return Subscription([weak, id = listener->id] {
      if (auto state = weak.lock()) detach(*state, id);
    });
  }

 private:
  struct Listener {
    std::uint64_t id;
    DataCallback<T> onData;
    ErrorCallback onError;
    DoneCallback onDone;
    bool cancelOnError;
    bool active;
  };
  struct State {
    std::vector<std::shared_ptr<Listener>> listeners;
    std::optional<T> value;
    bool closed = false;
    std::uint64_t nextId = 1;
    bool delivering = false;
    std::deque<std::function<void(State&)>> pending;
  };

  // Events added while one is being delivered (a listener that adds a value) wait their turn,
  // so every listener sees the events in the order they were added.
  void post(std::function<void(State&)> delivery) {
    state_->pending.push_back(std::move(delivery));
    if (state_->delivering) return;
    auto keep = state_;  // a listener may destroy the subject
    keep->delivering = true;
    while (!keep->pending.empty()) {
      auto next = std::move(keep->pending.front());
      keep->pending.pop_front();
      next(*keep);
    }
    keep->delivering = false;
  }

  template <typename F>
  static void guarded(F&& call) {
    try {
      call();
    } catch (...) {
    }
  }
  static void detach(State& state, std::uint64_t id) {
    for (auto& listener : state.listeners)
      if (listener->id == id) listener->active = false;
    std::erase_if(state.listeners, [id](const auto& l) { return l->id == id; });
  }
  // Listeners added or removed during a delivery do not disturb it.
  static std::vector<std::shared_ptr<Listener>> snapshot(const State& state) {
    return state.listeners;
  }

  std::shared_ptr<State> state_;
};

}  // namespace meridale
