#include "core/model/by_value.h"

#include <functional>
#include <string>

namespace meridale {

bool jsonContentEquals(const Json& a, const Json& b) {
  if (a.is_object() && b.is_object()) {
    if (a.size() != b.size()) return false;
    for (const auto& [key, value] : a.items()) {
      const auto other = b.find(key);
      if (other == b.end() || !jsonContentEquals(value, *other)) return false;
    }
    return true;
  }
  if (a.is_array() && b.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!jsonContentEquals(a[i], b[i])) return false;
    return true;
  }
  return a == b;
}

std::size_t jsonContentHash(const Json& value) {
  if (value.is_object()) {
    // A sum does not depend on the order of the keys.
    std::size_t sum = 0;
    for (const auto& [key, item] : value.items())
      sum += hashCombine(std::hash<std::string>{}(key), jsonContentHash(item));
    return hashCombine(value.size(), sum);
  }
  if (value.is_array()) {
    std::size_t seed = value.size() + 1;
    for (const auto& item : value) seed = hashCombine(seed, jsonContentHash(item));
    return seed;
  }
  // 1 and 1.0 are equal JSON numbers, so numbers hash through their double value.
  if (value.is_number()) return std::hash<double>{}(value.get<double>());
  return std::hash<std::string>{}(value.dump());
}

}  // namespace meridale
