#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "records/json.h"
#include "records/value.h"

namespace meridale {

// One of the seven fixed continents. Read back only through its code (Country::continentFromJson).
class Continent : public ValueEquality<Continent> {
 public:
  Continent(std::int64_t id, std::string name, std::string code)
      : id_(id), name_(std::move(name)), code_(std::move(code)) {}

  std::int64_t id() const { return id_; }
  const std::string& name() const { return name_; }
  const std::string& code() const { return code_; }

  auto props() const { return std::tie(id_, name_, code_); }
  Json toJson() const;

 private:
  std::int64_t id_;
  std::string name_;
  std::string code_;
};

// A country with its zones and alternate names. The two lists are shared, mutable objects:
// copies made with copyWith hold the same lists, and a reader of the country table may shorten a
// row's zone list in place so that every holder sees the change.
//
// The lists hold views: the built-in table's point into the program's constant data, so its
// first read copies no text. Texts that are not constants come through ownedList, whose list
// keeps them alive; a view added to a list must outlive it.
class Country : public ValueEquality<Country> {
 public:
  using StringList = std::vector<std::string_view>;
  using SharedList = std::shared_ptr<StringList>;

  // A list that owns its texts.
  static SharedList ownedList(std::vector<std::string> texts);
  // A row of the built-in table. `zones` and `names` are runs of NUL-terminated constant texts,
  // each read into its list on the list's first use: reading the table touches none of them.
  static Country builtIn(std::int64_t id, std::string name, std::string code,
                         std::optional<Continent> continent, double latitude, double longitude,
                         const char* zones, int zoneCount, const char* names, int nameCount);

  // Stored as given, without checks; a null list pointer is taken as a new empty list.
  Country(std::int64_t id, std::string name, std::string code, std::optional<Continent> continent,
          std::optional<double> latitude, std::optional<double> longitude, SharedList timezones,
          SharedList alternateNames);

  std::int64_t id() const { return id_; }
  const std::string& name() const { return name_; }
  const std::string& code() const { return code_; }
  const std::optional<Continent>& continent() const { return continent_; }
  std::optional<double> latitude() const { return latitude_; }
  std::optional<double> longitude() const { return longitude_; }
  // The first zone is the country's zone.
  const StringList& timezones() const { return *timezonesList(); }
  const StringList& alternateNames() const { return *alternateNamesList(); }
  // The shared list objects themselves, for the readers that shorten them in place.
  const SharedList& timezonesList() const;
  const SharedList& alternateNamesList() const;

  auto props() const {
    return std::tie(id_, code_, name_, continent_, latitude_, longitude_, timezones(),
                    alternateNames());
  }

  Json toJson() const;
  // Strict reader under the class name "Country".
  static Country fromJson(JsonView json);
  // The fixed continent of a code, matched exactly; none for any other text.
  static std::optional<Continent> continentFromJson(std::optional<std::string_view> code);

  // Same id, names, continent and shared lists; a coordinate given as none keeps the old one.
  Country copyWith(std::optional<double> latitude = std::nullopt,
                   std::optional<double> longitude = std::nullopt) const;

 private:
  std::int64_t id_;
  std::string name_;
  std::string code_;
  std::optional<Continent> continent_;
  std::optional<double> latitude_;
  std::optional<double> longitude_;
  SharedList timezones_;
  SharedList alternateNames_;
  // Set for built-in rows: where their lists' texts are; shared by every copy.
  struct PendingTexts;
  std::shared_ptr<PendingTexts> pending_;
};

}  // namespace meridale
