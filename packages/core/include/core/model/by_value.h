#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <records/hash.h>
#include <records/json.h>

namespace meridale {

// Props helpers for fields that hold records through shared pointers or hold free-form JSON:
// the records compare and hash by what the pointers point to, and JSON objects by content,
// whatever the order of their keys.

// One shared record; two empty pointers are equal.
template <typename T>
class ByValue {
 public:
  explicit ByValue(const std::shared_ptr<const T>& value) : value_(value) {}
  friend bool operator==(const ByValue& a, const ByValue& b) {
    if (!a.value_ || !b.value_) return !a.value_ && !b.value_;
    return *a.value_ == *b.value_;
  }
  std::size_t hash() const { return value_ ? value_->hash() : 0; }

 private:
  const std::shared_ptr<const T>& value_;
};

// A list of shared records, element by element in order.
template <typename T>
class ListByValue {
 public:
  explicit ListByValue(const std::vector<std::shared_ptr<const T>>& values) : values_(values) {}
  friend bool operator==(const ListByValue& a, const ListByValue& b) {
    if (a.values_.size() != b.values_.size()) return false;
    for (std::size_t i = 0; i < a.values_.size(); ++i)
      if (!(ByValue<T>(a.values_[i]) == ByValue<T>(b.values_[i]))) return false;
    return true;
  }
  std::size_t hash() const {
    std::size_t seed = values_.size();
    for (const auto& value : values_) seed = hashCombine(seed, ByValue<T>(value).hash());
    return seed;
  }

 private:
  const std::vector<std::shared_ptr<const T>>& values_;
};

// JSON compared by content: objects as maps, arrays in order.
bool jsonContentEquals(const Json& a, const Json& b);
std::size_t jsonContentHash(const Json& value);

class JsonByContent {
 public:
  explicit JsonByContent(const Json& value) : value_(value) {}
  friend bool operator==(const JsonByContent& a, const JsonByContent& b) {
    return jsonContentEquals(a.value_, b.value_);
  }
  std::size_t hash() const { return jsonContentHash(value_); }

 private:
  const Json& value_;
};

}  // namespace meridale
