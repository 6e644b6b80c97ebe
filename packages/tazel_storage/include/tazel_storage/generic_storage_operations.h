#pragma once

#include <QByteArray>
#include <QDateTime>

#include <chrono>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <records/json.h>
#include <tazel_logger/type_name.h>

#include "tazel_storage/json_codec.h"
#include "tazel_storage/storage_errors.h"
#include "tazel_storage/stored_value.h"

namespace meridale {

namespace detail {

template <typename T>
struct IsSystemTimePoint : std::false_type {};
template <typename D>
struct IsSystemTimePoint<std::chrono::time_point<std::chrono::system_clock, D>> : std::true_type {};
template <typename T>
struct IsDuration : std::false_type {};
template <typename R, typename P>
struct IsDuration<std::chrono::duration<R, P>> : std::true_type {};

// Enumerations name their members through `memberName(value)`, found by argument lookup.
template <typename T>
concept NamedEnum = std::is_enum_v<T> && requires(T value) {
  { memberName(value) } -> std::convertible_to<std::string_view>;
};

inline std::string unsupported(std::string_view typeName) {
  return "Type " + std::string(typeName) + " is not supported";
}

[[noreturn]] inline void beyondRange(std::uint64_t value) {
  throw UnsupportedError("Integer " + std::to_string(value) +
                         " is beyond the stored range of signed 64-bit integers");
}

inline std::int64_t storedInteger(std::uint64_t value) {
  if (value > static_cast<std::uint64_t>(INT64_MAX)) beyondRange(value);
  return static_cast<std::int64_t>(value);
}

inline bool isListOf(const Json& array, bool (Json::*kind)() const noexcept) {
  for (const auto& item : array)
    if (!(item.*kind)()) return false;
  return true;
}

}  // namespace detail

// Milliseconds since the Unix epoch, truncated toward zero.
template <typename D>
std::int64_t storedMillis(std::chrono::time_point<std::chrono::system_clock, D> instant) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch()).count();
}
// A plain (local) or zone-aware instant is taken at its UTC instant.
inline std::int64_t storedMillis(const QDateTime& instant) {
  return instant.toMSecsSinceEpoch();
}
template <typename R, typename P>
std::int64_t storedDurationMillis(std::chrono::duration<R, P> duration) {
  return std::chrono::duration_cast<std::chrono::microseconds>(duration).count() / 1000;
}

// What the generic write stores for a value, by its kind; the kinds are tested in the order of
// the stored-forms table (text, integer, double, boolean, instant, duration, list of text, JSON
// map, list of JSON maps, enumeration, bytes). Anything else throws UnsupportedError before
// anything is written.
template <typename T>
StoredValue toStoredValue(const T& value) {
  using V = std::decay_t<T>;
  if constexpr (std::is_convertible_v<const V&, std::string_view>) {
    return std::string(std::string_view(value));
  } else if constexpr (std::is_same_v<V, bool>) {
    return value;
  } else if constexpr (std::is_integral_v<V> && std::is_unsigned_v<V>) {
    return detail::storedInteger(value);
  } else if constexpr (std::is_integral_v<V>) {
    return static_cast<std::int64_t>(value);
  } else if constexpr (std::is_floating_point_v<V>) {
    return static_cast<double>(value);
  } else if constexpr (detail::IsSystemTimePoint<V>::value || std::is_same_v<V, QDateTime>) {
    return storedMillis(value);
  } else if constexpr (detail::IsDuration<V>::value) {
    return storedDurationMillis(value);
  } else if constexpr (std::is_same_v<V, std::vector<std::string>>) {
    return jsonEncode(Json(value));
  } else if constexpr (std::is_same_v<V, Json>) {
    // JSON handed over as such is dispatched on its own kind.
    switch (value.type()) {
      case Json::value_t::string:
        return value.template get<std::string>();
      case Json::value_t::boolean:
        return value.template get<bool>();
      case Json::value_t::number_integer:
        return value.template get<std::int64_t>();
      case Json::value_t::number_unsigned:
        return detail::storedInteger(value.template get<std::uint64_t>());
      case Json::value_t::number_float:
        return value.template get<double>();
      case Json::value_t::object:
        return jsonEncode(value);
      case Json::value_t::array:
        if (detail::isListOf(value, &Json::is_string) ||
            detail::isListOf(value, &Json::is_object)) {
          return jsonEncode(value);
        }
        throw UnsupportedError(detail::unsupported("List<dynamic>"));
      default:
        throw UnsupportedError(detail::unsupported(value.type_name()));
    }
  } else if constexpr (detail::NamedEnum<V>) {
    return std::string(memberName(value));
  } else if constexpr (std::is_same_v<V, QByteArray>) {
    return value.toBase64().toStdString();
  } else if constexpr (std::is_same_v<V, std::vector<std::uint8_t>>) {
    return QByteArray(reinterpret_cast<const char*>(value.data()),
                      static_cast<qsizetype>(value.size()))
        .toBase64()
        .toStdString();
  } else {
    throw UnsupportedError(detail::unsupported(typeName<V>()));
  }
}

}  // namespace meridale
