#pragma once

#include <memory>
#include <optional>

#include <operations/behavior_subject.h>
#include <operations/stream.h>

namespace meridale {

// A stream of optional values over a behaviour subject that counts its listeners: the hooks
// run when the first listener arrives and when the last one leaves, by cancelling or because
// the stream is done.
template <typename V>
class ManagedStream : public Stream<std::optional<V>> {
 public:
  ~ManagedStream() override = default;

  Subscription listen(DataCallback<std::optional<V>> onData, ErrorCallback onError = {},
                      DoneCallback onDone = {}, bool cancelOnError = false) override {
    if (listenerCount_ == 0) onFirstListener();
    ++listenerCount_;
    onListen();
    // Cancel and done both release the listener, once.
    auto released = std::make_shared<bool>(false);
    std::weak_ptr<int> alive = alive_;
    auto release = [this, alive, released] {
      if (*released || alive.expired()) return;
      *released = true;
      if (--listenerCount_ == 0) onNoListeners();
    };
    DoneCallback done = [release, onDone = std::move(onDone)] {
      release();
      if (onDone) onDone();
    };
    auto inner =
        subject().listen(std::move(onData), std::move(onError), std::move(done), cancelOnError);
    return Subscription([inner = std::make_shared<Subscription>(std::move(inner)), release] {
      inner->cancel();
      release();
    });
  }

  // ("emit" is a keyword macro of the UI toolkit.)
  void emitValue(std::optional<V> value) { subject().add(std::move(value)); }
  // Ends the stream: every listener is told it is done and leaves.
  void close() { subject().close(); }

  int listenerCount() const { return listenerCount_; }
  bool hasValue() const { return subject_ && subject_->hasValue(); }

 protected:
  virtual void onFirstListener() {}
  virtual void onNoListeners() {}
  // Runs for every new listener before it is subscribed.
  virtual void onListen() {}

 private:
  BehaviorSubject<std::optional<V>>& subject() {
    if (!subject_) subject_ = std::make_unique<BehaviorSubject<std::optional<V>>>();
    return *subject_;
  }

  std::unique_ptr<BehaviorSubject<std::optional<V>>> subject_;
  int listenerCount_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace meridale
