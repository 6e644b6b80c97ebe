#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include "records/hash.h"

namespace meridale {

// A map that remembers insertion order of its keys (for writing and showing) and compares by
// content. Replacing a value keeps the key's position.
template <typename K, typename V>
class OrderedMap {
 public:
  using value_type = std::pair<K, V>;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  OrderedMap() = default;
  OrderedMap(std::initializer_list<value_type> items) {
    for (const auto& [k, v] : items) set(k, v);
  }

  void set(const K& key, V value) { set(K(key), std::move(value)); }
  void set(K&& key, V value) {
    auto [found, added] = index_.try_emplace(key, items_.size());
    if (!added) {
      items_[found->second].second = std::move(value);
      return;
    }
    items_.emplace_back(std::move(key), std::move(value));
  }
  void reserve(std::size_t size) {
    items_.reserve(size);
    index_.reserve(size);
  }
  bool erase(const K& key) {
    auto found = index_.find(key);
    if (found == index_.end()) return false;
    const std::size_t at = found->second;
    index_.erase(found);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
    for (auto& [k, i] : index_)
      if (i > at) --i;
    return true;
  }
  void clear() {
    items_.clear();
    index_.clear();
  }

  bool contains(const K& key) const { return index_.count(key) > 0; }
  const V* find(const K& key) const {
    auto found = index_.find(key);
    return found == index_.end() ? nullptr : &items_[found->second].second;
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
  std::vector<value_type> items_;
  std::unordered_map<K, std::size_t, ValueHash> index_;
};

}  // namespace meridale
