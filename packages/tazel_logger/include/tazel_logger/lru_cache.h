#pragma once

#include <cstddef>
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

namespace meridale {

// A map with least-recently-used eviction. Keys keep the order of their last use; the first is
// the least recently used and goes first when the capacity is exceeded.
template <typename K, typename V, typename Hash = std::hash<K>>
class LruCache {
 public:
  // A capacity below one is taken as one, so the value just made always stays.
  explicit LruCache(std::size_t capacity = 256) : capacity_(capacity < 1 ? 1 : capacity) {}

  std::size_t capacity() const { return capacity_; }
  std::size_t size() const { return index_.size(); }
  bool contains(const K& key) const { return index_.count(key) != 0; }

  // The value under `key`, made by `factory` when absent. Either way the key becomes the most
  // recently used.
  template <typename Factory>
  V& putIfAbsent(const K& key, Factory&& factory) {
    if (auto found = index_.find(key); found != index_.end()) {
      order_.splice(order_.end(), order_, found->second);
      return found->second->second;
    }
    order_.emplace_back(key, factory());
    index_.emplace(key, std::prev(order_.end()));
    if (index_.size() > capacity_) {
      index_.erase(order_.front().first);
      order_.pop_front();
    }
    return order_.back().second;
  }

  // Keys from least to most recently used.
  std::vector<K> keys() const {
    std::vector<K> out;
    out.reserve(order_.size());
    for (const auto& entry : order_) out.push_back(entry.first);
    return out;
  }

 private:
  using Order = std::list<std::pair<K, V>>;
  std::size_t capacity_;
  Order order_;
  std::unordered_map<K, typename Order::iterator, Hash> index_;
};

}  // namespace meridale
