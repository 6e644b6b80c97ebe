#include "core/resources/countries.h"

#include <cstring>
#include <memory>
#include <string>

#include "country_table_data.h"

namespace meridale {

namespace {

Country::SharedList texts(const char* run, int count) {
  auto list = std::make_shared<Country::StringList>();
  list->reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const std::size_t length = std::strlen(run);
    list->emplace_back(run, length);
    run += length + 1;
  }
  return list;
}

std::vector<Country> build() {
  std::vector<Country> table;
  table.reserve(country_data::kRowCount);
  for (const auto& row : country_data::rows) {
    table.emplace_back(row.id, row.name, row.code, Country::continentFromJson(row.continent),
                       row.latitude, row.longitude, texts(row.zones, row.zoneCount),
                       texts(row.names, row.nameCount));
  }
  return table;
}

}  // namespace

const std::vector<Country>& countries() {
  static const std::vector<Country> table = build();
  return table;
}

}  // namespace meridale
