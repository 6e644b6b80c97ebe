#pragma once

#include <exception>
#include <functional>
#include <utility>

namespace meridale {

// One listener's hold on a stream. Cancelling (or destroying the handle) stops delivery and
// releases the listener; cancelling twice is harmless.
class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      cancel();
      cancel_ = std::exchange(other.cancel_, {});
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { cancel(); }

  void cancel() noexcept {
    if (auto cancel = std::exchange(cancel_, {})) {
      try {
        cancel();
      } catch (...) {
        // Cancelling must never fail the caller.
      }
    }
  }
  bool isActive() const { return static_cast<bool>(cancel_); }

 private:
  std::function<void()> cancel_;
};

template <typename T>
using DataCallback = std::function<void(const T&)>;
using ErrorCallback = std::function<void(std::exception_ptr)>;
using DoneCallback = std::function<void()>;

// A source of values over time that listeners subscribe to. Delivery is synchronous, on the
// thread that adds the value.
template <typename T>
class Stream {
 public:
  virtual ~Stream() = default;
  virtual Subscription listen(DataCallback<T> onData, ErrorCallback onError = {},
                              DoneCallback onDone = {}, bool cancelOnError = false) = 0;
};

}  // namespace meridale
