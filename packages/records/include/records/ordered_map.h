#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

#include "records/hash.h"
#include "records/position_index.h"

namespace meridale {

// A map that remembers insertion order of its keys (for writing and showing) and compares by
// content. Replacing a value keeps the key's position. Each key is kept once; a small map is
// searched along, a larger one through an index of positions.
template <typename K, typename V>
class OrderedMap {
 public:
  using value_type = std::pair<K, V>;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  OrderedMap() = default;
  OrderedMap(std::initializer_list<value_type> items) {
    for (const auto& [k, v] : items) set(k, v);
  }

  void set(const K& key, V value) {
    const std::size_t hash = hashOf(key);
    if (const std::size_t at = position(key, hash); at != npos) {
      items_[at].second = std::move(value);
      return;
    }
    items_.emplace_back(key, std::move(value));
    added(hash);
  }
  void set(K&& key, V value) {
    const std::size_t hash = hashOf(key);
    if (const std::size_t at = position(key, hash); at != npos) {
      items_[at].second = std::move(value);
      return;
    }
    items_.emplace_back(std::move(key), std::move(value));
    added(hash);
  }
  // As set(), with the value `make()` returns made in place (never moved): for values built
  // from stored text. Nothing changes when `make` throws.
  template <typename Make>
  void setMade(K&& key, Make&& make) {
    const std::size_t hash = hashOf(key);
    if (const std::size_t at = position(key, hash); at != npos) {
      items_[at].second = make();
      return;
    }
    items_.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::move(key)),
                        std::forward_as_tuple(Made<Make>{make}));
    added(hash);
  }
  void reserve(std::size_t size) {
    items_.reserve(size);
    if (size > kSearchedAlong) index_.rebuild(items_.size(), hashAt(), size);
  }
  bool erase(const K& key) {
    const std::size_t at = position(key, hashOf(key));
    if (at == npos) return false;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
    if (items_.size() > kSearchedAlong) {
      index_.rebuild(items_.size(), hashAt());
    } else {
      index_.clear();
    }
    return true;
  }
  void clear() {
    items_.clear();
    index_.clear();
  }

  bool contains(const K& key) const { return position(key, hashOf(key)) != npos; }
  const V* find(const K& key) const {
    const std::size_t at = position(key, hashOf(key));
    return at == npos ? nullptr : &items_[at].second;
  }
  const V& at(const K& key) const {
    if (const V* v = find(key)) return *v;
    throw std::out_of_range("OrderedMap: no such key");
  }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  std::vector<K> keys() const {
    std::vector<K> out;
    out.reserve(items_.size());
    for (const auto& item : items_) out.push_back(item.first);
    return out;
  }

  friend bool operator==(const OrderedMap& a, const OrderedMap& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [k, v] : a.items_) {
      const V* other = b.find(k);
      if (!other || !(*other == v)) return false;
    }
    return true;
  }
  std::size_t hash() const {
    std::size_t sum = 0;
    for (const auto& [k, v] : items_) sum += hashCombine(hashValue(k), hashValue(v));
    return hashCombine(items_.size(), sum);
  }

 private:
  // Converts to the value `make` returns, so the value is made where it is to stay.
  template <typename Make>
  struct Made {
    Make& make;
    operator V() const { return make(); }  // NOLINT: converts implicitly on purpose
  };

  static constexpr std::size_t npos = detail::PositionIndex::npos;
  // Maps up to this size have no index.
  static constexpr std::size_t kSearchedAlong = 16;

  std::size_t hashOf(const K& key) const { return index_.active() ? hashValue(key) : 0; }
  auto hashAt() const {
    return [this](std::size_t p) { return hashValue(items_[p].first); };
  }
  std::size_t position(const K& key, std::size_t hash) const {
    if (!index_.active()) {
      for (std::size_t p = 0; p < items_.size(); ++p)
        if (items_[p].first == key) return p;
      return npos;
    }
    return index_.find(hash, [&](std::size_t p) { return items_[p].first == key; });
  }
  // After an entry was appended; `hash` is its key's hash when the index was active.
  void added(std::size_t hash) {
    if (index_.active()) {
      index_.add(hash, items_.size() - 1, items_.size(), hashAt());
    } else if (items_.size() > kSearchedAlong) {
      index_.rebuild(items_.size(), hashAt());
    }
  }

  std::vector<value_type> items_;
  detail::PositionIndex index_;
};

}  // namespace meridale
