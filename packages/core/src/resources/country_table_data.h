#pragma once

#include <cstddef>
#include <cstdint>

namespace meridale::country_data {

// One row of the built-in country table. Zones and names are runs of NUL-terminated texts, so
// the table's texts stay constants of the program.
struct Row {
  std::int64_t id;
  const char* name;
  const char* code;
  const char* continent;
  double latitude;
  double longitude;
  int zoneCount;
  const char* zones;
  int nameCount;
  const char* names;
};

inline constexpr std::size_t kRowCount = 247;
extern const Row rows[kRowCount];

}  // namespace meridale::country_data
