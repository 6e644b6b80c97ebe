/*
 * Computes hashes for nested record values at compile-time-chosen paths. hashValue() picks a
 * branch from the type's shape, calls itself on the parts of records and containers, and folds the
 * results together with hashCombine(); ValueHash makes this usable by unordered containers. The
 * traits in `detail` do the recognising.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace meridale {

// Hashing of record props. Records expose `props()` (a tuple); every field type below hashes by
// value, so equal props give equal hashes.
inline std::size_t hashCombine(std::size_t seed, std::size_t value) {
  // The shifts of the seed make the order of combining matter. Overflow is harmless, since
  // unsigned arithmetic wraps.
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

template <typename T>
std::size_t hashValue(const T& value);

namespace detail {
// Answers false unless the specialisation below fits, which needs props() to be callable on a
// const object; a non-const props() is not detected.
template <typename T, typename = void>
struct HasPropsMember : std::false_type {};
template <typename T>
struct HasPropsMember<T, std::void_t<decltype(std::declval<const T&>().props())>> : std::true_type {
};
template <typename T, typename = void>
struct HasHashMember : std::false_type {};
template <typename T>
struct HasHashMember<T, std::void_t<decltype(std::declval<const T&>().hash())>> : std::true_type {};
template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T>
struct IsTuple : std::false_type {};
template <typename... T>
struct IsTuple<std::tuple<T...>> : std::true_type {};
template <typename T>
struct IsPair : std::false_type {};
template <typename A, typename B>
struct IsPair<std::pair<A, B>> : std::true_type {};
template <typename T>
struct IsStdMap : std::false_type {};
template <typename K, typename V, typename C, typename A>
struct IsStdMap<std::map<K, V, C, A>> : std::true_type {};
}  // namespace detail

template <typename T>
std::size_t hashValue(const T& value) {
  using U = std::remove_cvref_t<T>;
  // The order of the branches decides: a type with both hash() and props() is hashed by its own
  // hash().
  if constexpr (detail::HasHashMember<U>::value) {
    return value.hash();
  } else if constexpr (detail::HasPropsMember<U>::value) {
    return hashValue(value.props());
  } else if constexpr (detail::IsTuple<U>::value) {
    std::size_t seed = 0x5bd1e995;
    // The comma fold runs left to right, so swapping two fields generally changes the hash. An
    // empty tuple returns the starting seed.
    std::apply([&](const auto&... item) { ((seed = hashCombine(seed, hashValue(item))), ...); },
               value);
    return seed;
  } else if constexpr (detail::IsPair<U>::value) {
    return hashCombine(hashValue(value.first), hashValue(value.second));
  } else if constexpr (detail::IsVector<U>::value) {
    // Starts from the length: an empty vector gives 0, and one item with hash h gives
    // hashCombine(1, h).
    std::size_t seed = value.size();
    for (const auto& item : value) seed = hashCombine(seed, hashValue(item));
    return seed;
  } else if constexpr (detail::IsStdMap<U>::value) {
    std::size_t seed = value.size();
    // A std::map iterates in key order, so the order of insertion has no influence.
    for (const auto& [k, v] : value)
      seed = hashCombine(seed, hashCombine(hashValue(k), hashValue(v)));
    return seed;
  } else if constexpr (detail::IsOptional<U>::value) {
    // The leading 1 keeps an engaged optional whose value hashes to 0 apart from an empty one:
    // with a 64-bit size_t it gives 0x9e3779b97f4a7c54 and not 0.
    return value ? hashCombine(1, hashValue(*value)) : 0;
  } else if constexpr (std::is_same_v<U, nlohmann::ordered_json> ||
                       std::is_same_v<U, nlohmann::json>) {
    // Hashes the serialised text, so for ordered_json the order of the keys counts.
    return std::hash<std::string>{}(value.dump());
  } else if constexpr (std::is_enum_v<U>) {
    return std::hash<std::underlying_type_t<U>>{}(static_cast<std::underlying_type_t<U>>(value));
  } else if constexpr (std::is_same_v<U, const char*>) {
    // Hashes the characters, where std::hash of the pointer would use the address. The pointer
    // must not be null.
    return std::hash<std::string_view>{}(value);
  } else if constexpr (std::is_same_v<U, std::monostate>) {
    return 0;
  } else {
    // A type that reaches this branch needs a std::hash specialisation, or the call does not
    // compile.
    return std::hash<U>{}(value);
  }
}

// Hash functor for unordered containers keyed by record values.
struct ValueHash {
  template <typename T>
  std::size_t operator()(const T& value) const {
    return hashValue(value);
  }
};

}  // namespace meridale
