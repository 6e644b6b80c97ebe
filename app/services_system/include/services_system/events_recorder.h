#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <records/json.h>
#include <tazel_storage/preferences_store.h>

namespace meridale {

// How often the user did one thing. JSON: {"name", "count", "extra"}, "extra" null when absent.
struct EventRecord {
  std::string name;
  std::int64_t count = 0;
  std::optional<Json> extra;

  Json toJson() const;
  // "name" must be a text; "count" any number, truncated (missing or null: 0); "extra" an object
  // or null. Throws DecodingError otherwise.
  static EventRecord fromJson(const Json& json);

  friend bool operator==(const EventRecord&, const EventRecord&) = default;
};

// The usage-event counters: one entry per event name in the preferences store, the record's JSON
// text under the name itself. Listeners hear of every saved change except the first one after
// the recorder was made (the start's "event_app_opened").
class EventsRecorder {
 public:
  // Makes the process-wide recorder unless there is one; over the application's preferences
  // file when no store is given.
  static EventsRecorder& init(std::shared_ptr<PreferencesStore> preferences = nullptr);
  // Throws std::logic_error("EventsRecorder not initialized") when there is none.
  static EventsRecorder& instance();
  static bool isInitialized();
  // Clears the counters that go with the account and drops the recorder with its listeners.
  // True when every removal succeeded (also without a recorder).
  static bool reset();

  // Adds one to the event's counter; false when the store refused the write.
  bool recordEvent(const std::string& name);
  // Throws DecodingError when the stored value is not a record.
  std::optional<EventRecord> getRecordFor(const std::string& name) const;
  // Stores the record under its name and notifies (listeners hear of it even when the write
  // failed); false when the store refused the write.
  bool saveRecord(const EventRecord& record);
  // Removes the counters cleared on sign-out; true when every removal succeeded.
  bool clear();

  using Listener = std::function<void()>;
  int addListener(Listener listener);
  void removeListener(int id);

  // Whether the counter of this event goes with the account (cleared on sign-out).
  static bool isClearedOnSignOut(const std::string& name);

  explicit EventsRecorder(std::shared_ptr<PreferencesStore> preferences);

 private:
  void notifyListeners();

  std::shared_ptr<PreferencesStore> preferences_;
  bool swallowNextChange_ = true;
  std::map<int, Listener> listeners_;
  int nextListenerId_ = 0;
};

}  // namespace meridale
