/*
 * Converts plain JSON to and from typed REST values, recursing through arrays and objects;
 * fromRestValue() and fromRestFields() call each other for nested maps.
 */
#include "firebase_testing/rest_values.h"

#include <string>

namespace meridale::testing {

Json toRestValue(const Json& value) {
  if (value.is_null()) return {{"nullValue", nullptr}};
  if (value.is_boolean()) return {{"booleanValue", value.get<bool>()}};
  // Must come before is_number(), which is true for integers too. The REST form carries 64-bit
  // integers as text: 5 becomes {"integerValue": "5"}.
  if (value.is_number_integer()) return {{"integerValue", std::to_string(value.get<long long>())}};
  if (value.is_number()) return {{"doubleValue", value.get<double>()}};
  if (value.is_string()) return {{"stringValue", value.get<std::string>()}};
  if (value.is_array()) {
    Json values = Json::array();
    for (const auto& item : value) values.push_back(toRestValue(item));
    return {{"arrayValue", {{"values", values}}}};
  }
  Json fields = Json::object();
  for (const auto& [key, item] : value.items()) fields[key] = toRestValue(item);
  return {{"mapValue", {{"fields", fields}}}};
}

Json fromRestValue(const Json& value) {
  if (value.contains("booleanValue")) return value["booleanValue"];
  // Throws if the text isn't a number or doesn't fit in 64 bits.
  if (value.contains("integerValue")) return std::stoll(value["integerValue"].get<std::string>());
  if (value.contains("doubleValue")) return value["doubleValue"];
  if (value.contains("stringValue")) return value["stringValue"];
  if (value.contains("timestampValue")) return value["timestampValue"];
  if (value.contains("arrayValue")) {
    Json out = Json::array();
    // An empty array may arrive without "values" and still gives [].
    for (const auto& item : value["arrayValue"].value("values", Json::array()))
      out.push_back(fromRestValue(item));
    return out;
  }
  if (value.contains("mapValue")) return fromRestFields(value["mapValue"].value("fields", Json()));
  return nullptr;
}

Json fromRestFields(const Json& fields) {
  Json out = Json::object();
  // A map without "fields" arrives here as null and becomes {}.
  if (!fields.is_object()) return out;
  for (const auto& [key, item] : fields.items()) out[key] = fromRestValue(item);
  return out;
}

}  // namespace meridale::testing
