#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

#include "records/hash.h"
#include "records/position_index.h"

namespace meridale {

// A set that remembers insertion order (for writing and showing) and compares by content.
// Each value is kept once; a small set is searched along, a larger one through an index of
// positions.
template <typename T>
class OrderedSet {
 public:
  using value_type = T;
  using const_iterator = typename std::vector<T>::const_iterator;

  OrderedSet() = default;
  OrderedSet(std::initializer_list<T> items) {
    for (const auto& item : items) insert(item);
  }
  template <typename It>
  OrderedSet(It first, It last) {
    for (; first != last; ++first) insert(*first);
  }

  // Adds the value at the end unless present; returns whether it was added.
  bool insert(const T& value) {
    const std::size_t hash = hashOf(value);
    if (position(value, hash) != npos) return false;
    items_.push_back(value);
    added(hash);
    return true;
  }
  bool insert(T&& value) {
    const std::size_t hash = hashOf(value);
    if (position(value, hash) != npos) return false;
    items_.push_back(std::move(value));
    added(hash);
    return true;
  }
  bool erase(const T& value) {
    const std::size_t at = position(value, hashOf(value));
    if (at == npos) return false;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
    reindex();
    return true;
  }
  void clear() {
    items_.clear();
    index_.clear();
  }
  void reserve(std::size_t size) {
    items_.reserve(size);
    if (size > kSearchedAlong) index_.rebuild(items_.size(), hashAt(), size);
  }

  bool contains(const T& value) const { return position(value, hashOf(value)) != npos; }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  const std::vector<T>& values() const { return items_; }

  friend bool operator==(const OrderedSet& a, const OrderedSet& b) {
    if (a.size() != b.size()) return false;
    return std::all_of(a.begin(), a.end(), [&](const T& v) { return b.contains(v); });
  }
  // Independent of order, like equality.
  std::size_t hash() const {
    std::size_t sum = 0;
    for (const auto& item : items_) sum += hashValue(item);
    return hashCombine(items_.size(), sum);
  }

 private:
  static constexpr std::size_t npos = detail::PositionIndex::npos;
  // Sets up to this size have no index.
  static constexpr std::size_t kSearchedAlong = 16;

  std::size_t hashOf(const T& value) const { return index_.active() ? hashValue(value) : 0; }
  auto hashAt() const {
    return [this](std::size_t p) { return hashValue(items_[p]); };
  }
  std::size_t position(const T& value, std::size_t hash) const {
    if (!index_.active()) {
      const auto found = std::find(items_.begin(), items_.end(), value);
      return found == items_.end() ? npos : static_cast<std::size_t>(found - items_.begin());
    }
    return index_.find(hash, [&](std::size_t p) { return items_[p] == value; });
  }
  // After a value was appended; `hash` is its hash when the index was active.
  void added(std::size_t hash) {
    if (index_.active()) {
      index_.add(hash, items_.size() - 1, items_.size(), hashAt());
    } else if (items_.size() > kSearchedAlong) {
      index_.rebuild(items_.size(), hashAt());
    }
  }
  void reindex() {
    if (items_.size() > kSearchedAlong) {
      index_.rebuild(items_.size(), hashAt());
    } else {
      index_.clear();
    }
  }

  std::vector<T> items_;
  detail::PositionIndex index_;
};

}  // namespace meridale
