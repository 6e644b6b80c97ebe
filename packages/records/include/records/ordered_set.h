#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <unordered_set>
#include <vector>

#include "records/hash.h"

namespace meridale {

// A set that remembers insertion order (for writing and showing) and compares by content.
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
    if (!index_.insert(value).second) return false;
    items_.push_back(value);
    return true;
  }
  bool erase(const T& value) {
    if (index_.erase(value) == 0) return false;
    items_.erase(std::find(items_.begin(), items_.end(), value));
    return true;
  }
  void clear() {
    items_.clear();
    index_.clear();
  }

  bool contains(const T& value) const { return index_.count(value) > 0; }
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
  std::vector<T> items_;
  std::unordered_set<T, ValueHash> index_;
};

}  // namespace meridale
