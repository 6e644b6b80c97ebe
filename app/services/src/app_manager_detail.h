/*
 * Inline helpers that build cache keys and turn errors, optional values and entity lists into text
 * or JSON. They keep no state and give absent values a printable form, so callers need no null
 * checks of their own.
 */
#pragma once

// What the files of AppManager share: the cloud's collection names and the log helpers.

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include <core/model/entity.h>
#include <records/json.h>
#include <tazel_logger/log_error.h>

namespace meridale::app_manager_detail {

inline const char* const kEntities = "entities";
inline const char* const kAccounts = "accounts";
inline const char* const kLastUid = "last_uid";

inline std::string entityKey(const std::string& id) {
  return "entity:" + id;
}

// A null error, as from a write that succeeded, gives an empty string.
inline std::string errorText(std::exception_ptr error) {
  return error ? LogError::of(error).message : std::string();
}

inline Json orNull(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

template <typename T>
std::string describe(const std::optional<T>& value) {
  if (!value) return "null";
  return value->toJson().dump();
}

inline std::string describe(const std::vector<Entity>& entities) {
  std::string out = "[";
  for (std::size_t i = 0; i < entities.size(); ++i) {
    // The separator goes before every element but the first: two entities give "[a, b]", none give
    // "[]".
    if (i > 0) out += ", ";
    out += entities[i].toJson().dump();
  }
  return out + "]";
}

inline std::string boolText(bool value) {
  return value ? "true" : "false";
}

}  // namespace meridale::app_manager_detail
