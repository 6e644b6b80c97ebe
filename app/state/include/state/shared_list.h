#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace meridale {

// An immutable list handed out by sharing, never by copying: derived values and the views'
// properties pass thousands of records around on every change.
template <typename T>
class SharedList {
 public:
  using value_type = T;
  using const_iterator = typename std::vector<T>::const_iterator;

  SharedList() : items_(none()) {}
  explicit SharedList(std::vector<T> items)
      : items_(std::make_shared<const std::vector<T>>(std::move(items))) {}
  SharedList(std::initializer_list<T> items) : SharedList(std::vector<T>(items)) {}

  const std::vector<T>& items() const { return *items_; }
  operator const std::vector<T>&() const { return *items_; }  // NOLINT: reads as the list

  std::size_t size() const { return items_->size(); }
  bool empty() const { return items_->empty(); }
  const T& operator[](std::size_t index) const { return (*items_)[index]; }
  const T& front() const { return items_->front(); }
  const T& back() const { return items_->back(); }
  const_iterator begin() const { return items_->begin(); }
  const_iterator end() const { return items_->end(); }
  // Whether both hand out the very same list.
  bool sharesWith(const SharedList& other) const { return items_ == other.items_; }

  friend bool operator==(const SharedList& a, const SharedList& b) {
    return a.items_ == b.items_ || *a.items_ == *b.items_;
  }

 private:
  static const std::shared_ptr<const std::vector<T>>& none() {
    static const auto list = std::make_shared<const std::vector<T>>();
    return list;
  }

  std::shared_ptr<const std::vector<T>> items_;
};

}  // namespace meridale
