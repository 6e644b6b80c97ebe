/*
 * Builds countries from two sources and writes them as JSON. Built-in rows keep pointers to
 * constant text and unpack their zones and alternate names on first use, while countries read from
 * JSON own their texts. Either way the callers get a shared list of string views, so copying a
 * country copies no list. Continents come from a fixed table and travel in a country's JSON as
 * their code alone.
 */
#include "core/model/country.h"

#include <array>
#include <mutex>

namespace meridale {

namespace {

const std::array<Continent, 7>& continents() {
  static const std::array<Continent, 7> all{
      Continent(6255146, "Africa", "AF"),        Continent(6255147, "Asia", "AS"),
      Continent(6255148, "Europe", "EU"),        Continent(6255149, "North America", "NA"),
      Continent(6255150, "South America", "SA"), Continent(6255151, "Oceania", "OC"),
      Continent(6255152, "Antarctica", "AN"),
  };
  return all;
}

// The texts and the views onto them, in one object the list's owners share.
struct OwnedTexts {
  // The views point into these strings, so they must not be changed, added to or removed once the
  // views are filled.
  std::vector<std::string> texts;
  Country::StringList views;
};

// Replaces null with a new empty list, so the list getters can return a reference that is safe to
// dereference and readOnce has a list to fill.
Country::SharedList orEmpty(Country::SharedList list) {
  return list ? std::move(list) : std::make_shared<Country::StringList>();
}

}  // namespace

Country::SharedList Country::ownedList(std::vector<std::string> texts) {
  auto owned = std::make_shared<OwnedTexts>();
  owned->texts = std::move(texts);
  owned->views.assign(owned->texts.begin(), owned->texts.end());
  // This pointer addresses the views but shares ownership of the whole OwnedTexts, so the strings
  // live as long as anyone holds the list.
  return SharedList(owned, &owned->views);
}

// Unpacking state shared by a built-in row and its copies. A once_flag cannot be copied, hence the
// shared pointer. Each run is a block of count NUL-terminated texts laid end to end.
struct Country::PendingTexts {
  struct Run {
    std::once_flag once;
    const char* texts;
    int count;
  };
  Run zones;
  Run names;
};

namespace {

// Views into a constant run, made once for every copy of the row.
const Country::SharedList& readOnce(const Country::SharedList& list, auto& run) {
  // Threads that arrive during the first read wait here and then see the full list; later calls
  // skip the work. The reserve comes before the first append, so if it throws, the next call
  // starts again from an empty list.
  std::call_once(run.once, [&] {
    list->reserve(static_cast<std::size_t>(run.count));
    const char* text = run.texts;
    for (int i = 0; i < run.count; ++i) {
      const std::string_view view(text);
      list->push_back(view);
      // Steps over the text and its NUL: after a two-letter text at offset 0, the next one starts
      // at offset 3.
      text += view.size() + 1;
    }
  });
  return list;
}

}  // namespace

// Stores the two text pointers without copying, so the text must outlive the row, its copies and
// the views taken from it. Each count must match the number of texts in its run.
Country Country::builtIn(std::int64_t id, std::string name, std::string code,
                         std::optional<Continent> continent, double latitude, double longitude,
                         const char* zones, int zoneCount, const char* names, int nameCount) {
  // The null lists become separate empty ones, which readOnce fills later.
  Country country(id, std::move(name), std::move(code), std::move(continent), latitude, longitude,
                  nullptr, nullptr);
  country.pending_ = std::make_shared<PendingTexts>();
  country.pending_->zones.texts = zones;
  country.pending_->zones.count = zoneCount;
  country.pending_->names.texts = names;
  country.pending_->names.count = nameCount;
  return country;
}

const Country::SharedList& Country::timezonesList() const {
  return pending_ ? readOnce(timezones_, pending_->zones) : timezones_;
}

const Country::SharedList& Country::alternateNamesList() const {
  return pending_ ? readOnce(alternateNames_, pending_->names) : alternateNames_;
}

Json Continent::toJson() const {
  Json json = Json::object();
  json["id"] = id_;
  json["name"] = name_;
  json["code"] = code_;
  return json;
}

Country::Country(std::int64_t id, std::string name, std::string code,
                 std::optional<Continent> continent, std::optional<double> latitude,
                 std::optional<double> longitude, SharedList timezones, SharedList alternateNames)
    : id_(id),
      name_(std::move(name)),
      code_(std::move(code)),
      continent_(std::move(continent)),
      latitude_(latitude),
      longitude_(longitude),
      timezones_(orEmpty(std::move(timezones))),
      alternateNames_(orEmpty(std::move(alternateNames))) {}

// The match is exact and case-sensitive; an unknown code gives no continent, just like a missing
// one, and raises no error.
std::optional<Continent> Country::continentFromJson(std::optional<std::string_view> code) {
  if (!code) return std::nullopt;
  for (const auto& continent : continents())
    if (continent.code() == *code) return continent;
  return std::nullopt;
}

Json Country::toJson() const {
  Json json = Json::object();
  json["id"] = id_;
  json["name"] = name_;
  json["code"] = code_;
  json["latitude"] = jsonOrNull(latitude_);
  json["longitude"] = jsonOrNull(longitude_);
  json["timezones"] = timezones();
  json["alternate_names"] = alternateNames();
  json["continent"] = continent_ ? Json(continent_->code()) : Json(nullptr);
  return json;
}

Country Country::fromJson(JsonView json) {
  JsonReader reader(json, "Country");
  // A country without an id reads as -1.
  const auto id = reader.optInteger("id").value_or(-1);
  auto name = reader.string("name");
  auto code = reader.string("code");
  auto continent = continentFromJson(reader.optString("continent"));
  const auto latitude = reader.optNumber("latitude");
  const auto longitude = reader.optNumber("longitude");
  // The zones are required; stringList alone would take a missing list as empty.
  if (!reader.raw("timezones")) reader.fail("timezones", "missing required value");
  // A key that is present but null passes the check above, so it is tested here and gets its own
  // message.
  if (reader.isAbsent("timezones")) reader.fail("timezones", "required value is null");
  auto timezones = ownedList(reader.stringList("timezones"));
  auto alternateNames = ownedList(reader.stringList("alternate_names"));
  return Country(id, std::move(name), std::move(code), std::move(continent), latitude, longitude,
                 std::move(timezones), std::move(alternateNames));
}

// An argument left empty keeps the current coordinate, so this method cannot clear one.
Country Country::copyWith(std::optional<double> latitude, std::optional<double> longitude) const {
  Country copy(id_, name_, code_, continent_, latitude ? latitude : latitude_,
               longitude ? longitude : longitude_, timezones_, alternateNames_);
  // The copy shares the lists and must share this state too: without it, a copy made before the
  // first read would return empty lists.
  copy.pending_ = pending_;
  return copy;
}

}  // namespace meridale
