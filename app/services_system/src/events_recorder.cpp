/*
 * Counts named events as JSON text in the preferences store, with the event name as the key.
 * Recording reads the old record, adds one, writes it back and then tells the listeners. One
 * process-wide recorder is created by init and must exist before instance() is called. Reading a
 * damaged record throws DecodingError, whereas recording starts it again from zero.
 */
#include "services_system/events_recorder.h"

#include <tazel_logger/tazel_logger.h>

#include <array>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace meridale {
namespace {

// Names are compared whole, and a name missing from this list survives clear(). The array size has
// to grow with the list.
constexpr std::array<std::string_view, 10> kClearedOnSignOut = {
    "event_app_opened",    "event_slider_slid",        "event_other_slider_slid",
    "event_entity_added",  "event_entity_deleted",     "event_entity_edited",
    "event_entity_viewed", "event_location_previewed", "event_entity_reordered",
    "event_tags_filtered"};

// Held by pointer so that reset can drop the recorder and a later init can build a new one, which
// starts without listeners.
std::unique_ptr<EventsRecorder>& singleton() {
  static std::unique_ptr<EventsRecorder> recorder;
  return recorder;
}

}  // namespace

Json EventRecord::toJson() const {
  Json json = Json::object();
  json["name"] = name;
  json["count"] = count;
  // An absent extra is written as null, which fromJson reads back as absent.
  json["extra"] = extra ? *extra : Json(nullptr);
  return json;
}

// Only the name is required. A missing or null count keeps the default of EventRecord, and a
// missing or null extra stays empty; a wrong type throws.
EventRecord EventRecord::fromJson(const Json& json) {
  if (!json.is_object()) throw DecodingError("EventRecord", "", "not a JSON object");
  EventRecord record;
  const auto name = json.find("name");
  if (name == json.end() || !name->is_string()) {
    throw DecodingError("EventRecord", "name", "must be a text");
  }
  record.name = name->get<std::string>();
  const auto count = json.find("count");
  if (count != json.end() && !count->is_null()) {
    if (!count->is_number()) throw DecodingError("EventRecord", "count", "must be a number");
    // Fractions are cut towards zero, so 2.9 counts as 2.
    const double value = std::trunc(count->get<double>());
    // The limit lies just under 2^53, about 9.007e15, up to which a double holds each whole number
    // exactly, and far inside the 64-bit range, so the cast below cannot overflow.
    if (!std::isfinite(value) || std::abs(value) > 9.0e15) {
      throw DecodingError("EventRecord", "count", "out of range");
    }
    record.count =
        count->is_number_integer() ? count->get<std::int64_t>() : static_cast<std::int64_t>(value);
  }
  const auto extra = json.find("extra");
  if (extra != json.end() && !extra->is_null()) {
    if (!extra->is_object()) throw DecodingError("EventRecord", "extra", "must be an object");
    record.extra = *extra;
  }
  return record;
}

EventsRecorder::EventsRecorder(std::shared_ptr<PreferencesStore> preferences)
    : preferences_(std::move(preferences)) {}

// Only the call that finds no recorder creates one; later calls return the existing recorder and
// ignore their argument. A null store is replaced by the default one.
EventsRecorder& EventsRecorder::init(std::shared_ptr<PreferencesStore> preferences) {
  auto& recorder = singleton();
  if (!recorder) {
    if (!preferences) preferences = PreferencesStore::openDefault();
    recorder = std::make_unique<EventsRecorder>(std::move(preferences));
  }
  return *recorder;
}

EventsRecorder& EventsRecorder::instance() {
  if (!singleton()) throw std::logic_error("EventsRecorder not initialized");
  return *singleton();
}

bool EventsRecorder::isInitialized() {
  return singleton() != nullptr;
}

// Stored events are cleared while the recorder still exists. Its listeners go with it, and
// references obtained from instance() dangle afterwards. Without a recorder the result is true.
bool EventsRecorder::reset() {
  bool cleared = true;
  if (singleton()) cleared = singleton()->clear();
  singleton().reset();
  return cleared;
}

bool EventsRecorder::isClearedOnSignOut(const std::string& name) {
  for (const auto cleared : kClearedOnSignOut) {
    if (cleared == name) return true;
  }
  return false;
}

bool EventsRecorder::recordEvent(const std::string& name) {
  TazelLogger::debug<EventsRecorder>("Recording event: " + name);
  // Starting from 0 makes the first recording of a name store a count of 1.
  EventRecord record{name, 0, std::nullopt};
  try {
    if (auto stored = getRecordFor(name)) record = std::move(*stored);
  } catch (const DecodingError& e) {
    // A counter that cannot be read starts again from zero; counting must never stop the
    // program.
    TazelLogger::warning<EventsRecorder>("Resetting unreadable event " + name + ": " + e.what());
  }
  // Extra data already stored is carried over; a record without it gets an empty object.
  Json extra = record.extra ? *record.extra : Json::object();
  return saveRecord(EventRecord{name, record.count + 1, std::move(extra)});
}

// A name that was never stored gives nullopt, while a stored value that cannot be read throws, so
// callers can tell the two apart.
std::optional<EventRecord> EventsRecorder::getRecordFor(const std::string& name) const {
  const auto stored = preferences_->get(name);
  if (!stored) return std::nullopt;
  const auto* text = std::get_if<std::string>(&*stored);
  if (text == nullptr) throw DecodingError("EventRecord", name, "stored value is not a text");
  // This check works on the raw text, so it comes before parsing builds the nested value.
  if (jsonNestsDeeperThan(*text)) throw DecodingError("EventRecord", name, "nested too deeply");
  Json json;
  try {
    json = Json::parse(*text);
  } catch (const Json::parse_error& e) {
    throw DecodingError("EventRecord", name, e.what());
  }
  return EventRecord::fromJson(json);
}

// Listeners are told even when the write failed, and may then still read the old count. The result
// says only whether the write went through.
bool EventsRecorder::saveRecord(const EventRecord& record) {
  bool written = true;
  try {
    preferences_->set(record.name, StoredValue(record.toJson().dump()));
  } catch (const std::exception& e) {
    TazelLogger::warning<EventsRecorder>("Could not store event " + record.name + ": " + e.what());
    written = false;
  }
  // The flag works once: it silences a single notification, and a failed write uses it up too.
  if (swallowNextChange_) {
    swallowNextChange_ = false;
  } else {
    notifyListeners();
  }
  return written;
}

// A key that cannot be removed does not stop the others from going. Listeners are not told about
// the removal.
bool EventsRecorder::clear() {
  bool allRemoved = true;
  for (const auto& key : preferences_->keys()) {
    if (!isClearedOnSignOut(key)) continue;
    try {
      preferences_->remove(key);
    } catch (const std::exception& e) {
      TazelLogger::warning<EventsRecorder>("Could not remove event " + key + ": " + e.what());
      allRemoved = false;
    }
  }
  return allRemoved;
}

int EventsRecorder::addListener(Listener listener) {
  // Ids only go up, so removing with an old id cannot hit a listener added later.
  const int id = nextListenerId_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void EventsRecorder::removeListener(int id) {
  listeners_.erase(id);
}

void EventsRecorder::notifyListeners() {
  // A listener may add or remove listeners while we go through them.
  std::vector<Listener> current;
  current.reserve(listeners_.size());
  for (const auto& [id, listener] : listeners_) current.push_back(listener);
  // The copies are called, so a listener removed during this round may still run once, and one
  // added now waits for the next round.
  for (const auto& listener : current) listener();
}

}  // namespace meridale
