#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <core/location/geo_name_model.h>
#include <places/geo_names_client.h>

#include "search/debouncer.h"
#include "search/url_launcher.h"

namespace meridale::testing {

// Fires the pending request when the test says so: no test waits for the delay.
class ManualDebouncer final : public Debouncer {
 public:
  // A second run() before fire() replaces the first action, which then never runs.
  void run(std::function<void()> action) override { action_ = std::move(action); }
  void cancel() override { action_ = {}; }
  bool pending() const override { return static_cast<bool>(action_); }
  void fire() {
    // The slot is emptied before the action runs, so an action that calls run() again leaves its
    // new request pending instead of losing it.
    if (auto action = std::exchange(action_, {})) action();
  }

 private:
  std::function<void()> action_;
};

// A place-search client whose answers the test gives by hand, one per call.
class FakePlaceClient final : public GeoNamesClient {
 public:
  struct Call {
    std::string text;  // empty for a coordinates call
    int limit = 0;
    std::optional<std::pair<double, double>> coordinates;
  };

  QCoro::Task<GeoNameList> searchByName(std::string searchText, int maxResults) override {
    calls.push_back({std::move(searchText), maxResults, std::nullopt});
    co_return co_await answer();
  }
  QCoro::Task<GeoNameList> searchByCoordinates(int limit, double latitude,
                                               double longitude) override {
    calls.push_back({"", limit, std::pair{latitude, longitude}});
    co_return co_await answer();
  }

  // Answers the oldest open call.
  void reply(GeoNameList places) {
    // Needs an open call, as front() on an empty vector is undefined. The copied pointer keeps the
    // slot alive after the erase.
    auto next = pending.front();
    pending.erase(pending.begin());
    next->value = std::move(places);
    // The value must be in place before resuming, because await_resume() dereferences it. The slot
    // has already left `pending`, so a search started by the resumed code can add its own.
    if (auto waiter = std::exchange(next->waiter, {})) waiter.resume();
  }
  // Answers the newest open call first.
  void replyLast(GeoNameList places) {
    // With calls A and B open, replyLast() answers B and a following reply() answers A, which
    // gives answers out of order.
    auto next = pending.back();
    pending.pop_back();
    next->value = std::move(places);
    if (auto waiter = std::exchange(next->waiter, {})) waiter.resume();
  }

  // Every call is answered at once with these places, when set.
  std::optional<GeoNameList> autoReply;
  std::vector<Call> calls;

  struct Slot {
    std::optional<GeoNameList> value;
    std::coroutine_handle<> waiter;
  };
  std::vector<std::shared_ptr<Slot>> pending;

 private:
  struct Awaiter {
    std::shared_ptr<Slot> slot;
    // A slot filled beforehand skips suspension, so no waiter is stored.
    bool await_ready() const { return slot->value.has_value(); }
    void await_suspend(std::coroutine_handle<> waiter) { slot->waiter = waiter; }
    GeoNameList await_resume() { return *slot->value; }
  };
  Awaiter answer() {
    auto slot = std::make_shared<Slot>();
    if (autoReply) {
      slot->value = *autoReply;
    } else {
      pending.push_back(slot);
    }
    return Awaiter{slot};
  }
};

// Places named "name1", "name2", ... in one zone.
inline GeoNameList places(int count, const std::string& name = "Place") {
  // A count of 2 gives ids 1 and 2, named "Place1" and "Place2"; 0 gives an empty list.
  GeoNameList list;
  for (int i = 1; i <= count; ++i) {
    list.push_back(
        std::make_shared<GeoNameModel>(GeoNameModel::Fields{.id = i,
                                                            .name = name + std::to_string(i),
                                                            .countryCode = "FR",
                                                            .country = "France",
                                                            .timezone = "Europe/Paris"}));
  }
  return list;
}

class RecordingLauncher final : public UrlLauncher {
 public:
  bool launch(const QUrl& url) override {
    urls.push_back(url);
    // Reports success without opening anything.
    return true;
  }
  std::vector<QUrl> urls;
};

}  // namespace meridale::testing
