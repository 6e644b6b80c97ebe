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
class Country : public ValueEquality<Country> {
 public:
  using StringList = std::vector<std::string>;
  using SharedList = std::shared_ptr<StringList>;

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
  const StringList& timezones() const { return *timezones_; }
  const StringList& alternateNames() const { return *alternateNames_; }
  // The shared list objects themselves, for the readers that shorten them in place.
  const SharedList& timezonesList() const { return timezones_; }
  const SharedList& alternateNamesList() const { return alternateNames_; }

  auto props() const {
    return std::tie(id_, code_, name_, continent_, latitude_, longitude_, *timezones_,
                    *alternateNames_);
  }

  Json toJson() const;
  // Strict reader under the class name "Country".
  static Country fromJson(const Json& json);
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
};

}  // namespace meridale
