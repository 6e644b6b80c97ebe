/*
 * Copies the built-in rows into Country objects on the first call to countries(), and hands each
 * later caller the same vector.
 */
#include "core/resources/countries.h"

#include <memory>
#include <string_view>

#include "country_table_data.h"

namespace meridale {

namespace {

std::vector<Country> build() {
  std::vector<Country> table;
  table.reserve(country_data::kRowCount);
  for (const auto& row : country_data::rows) {
    table.push_back(Country::builtIn(
        row.id, row.name, row.code, Country::continentFromJson(row.continent), row.latitude,
        row.longitude, row.zones, row.zoneCount, row.names, row.nameCount));
  }
  return table;
}

}  // namespace

const std::vector<Country>& countries() {
  // Built once, even when several threads make the first call together.
  static const std::vector<Country> table = build();
  return table;
}

}  // namespace meridale
