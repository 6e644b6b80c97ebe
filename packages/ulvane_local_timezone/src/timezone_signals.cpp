/*
 * Shares one signal source among many listeners. The first listen() starts the source, each signal
 * goes through State::dispatch() to the listeners, and the end of the last subscription cancels
 * the source. State lives behind a shared pointer, which subscriptions and the source's callback
 * hold weakly, so neither keeps it alive.
 */
#include "ulvane_local_timezone/timezone_signals.h"

#include <stdexcept>
#include <utility>

#include "ulvane_local_timezone/system_timezone_signal_source.h"

namespace meridale {

struct TimezoneSignals::State : std::enable_shared_from_this<State> {
  std::unique_ptr<TimezoneSignalSource> source;
  // Ordered by id, so listeners are called in the order they were added.
  std::map<std::uint64_t, std::function<void()>> listeners;
  std::uint64_t nextId = 1;
  bool listening = false;

  std::uint64_t add(std::function<void()> onSignal) {
    const std::uint64_t id = nextId++;
    listeners.emplace(id, std::move(onSignal));
    if (!listening) {
      listening = true;
      // A shared pointer here would form a cycle, as State owns the source that receives this
      // callback.
      source->listen([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->dispatch();
      });
    }
    return id;
  }

  void remove(std::uint64_t id) {
    listeners.erase(id);
    // Cancelling the same id again erases nothing, and the flag keeps the source from being
    // cancelled twice.
    if (listeners.empty() && listening) {
      listening = false;
      source->cancel();
    }
  }

  // Listeners cancelled by an earlier one during this signal do not hear it.
  void dispatch() {
    // Keeps State alive should a listener destroy the stream. The loop runs over a copy since
    // listeners may change the map: if 1, 2 and 3 are registered and 1 cancels 2 and adds 4, this
    // signal reaches 1 and 3.
    const auto self = shared_from_this();
    const auto snapshot = listeners;
    for (const auto& [id, onSignal] : snapshot) {
      if (listeners.count(id)) onSignal();
    }
  }
};

TimezoneSignals::TimezoneSignals(std::unique_ptr<TimezoneSignalSource> source)
    : state_(std::make_shared<State>()) {
  state_->source = std::move(source);
}

TimezoneSignals::~TimezoneSignals() {
  if (state_->listening) state_->source->cancel();
}

Subscription TimezoneSignals::listen(std::function<void()> onSignal) {
  const auto id = state_->add(std::move(onSignal));
  // A subscription that outlives the stream finds no State and does nothing.
  return Subscription([state = std::weak_ptr<State>(state_), id] {
    if (auto live = state.lock()) live->remove(id);
  });
}

bool TimezoneSignals::hasListeners() const {
  return !state_->listeners.empty();
}

void TimezoneSignals::setSource(std::unique_ptr<TimezoneSignalSource> source) {
  // A source swapped in now would never be told to listen, since add() starts it only when
  // listening is false.
  if (state_->listening)
    throw std::logic_error("TimezoneSignals: source swapped while listened to");
  state_->source = std::move(source);
}

#ifndef __linux__
namespace {

class SilentTimezoneSignalSource final : public TimezoneSignalSource {
 public:
  void listen(std::function<void()>) override {}
  void cancel() override {}
};

}  // namespace
#endif

TimezoneSignals& timezoneSignals() {
  // Never destroyed: it may hold Qt objects, which must not outlive the application object.
#ifdef __linux__
  static auto* stream = new TimezoneSignals(std::make_unique<SystemTimezoneSignalSource>());
#else
  static auto* stream = new TimezoneSignals(std::make_unique<SilentTimezoneSignalSource>());
#endif
  return *stream;
}

}  // namespace meridale
