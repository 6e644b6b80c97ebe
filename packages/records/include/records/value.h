#pragma once

#include <cstddef>

#include "records/hash.h"

namespace meridale {

// Value equality over an ordered property list. A record derives from ValueEquality<Self> and
// defines `auto props() const` returning a tuple (usually std::tie of its fields, in the order
// its form names them); two records are equal when their props are equal position by position,
// and hash() is computed over the same list.
template <typename Derived>
class ValueEquality {
 public:
  friend bool operator==(const Derived& a, const Derived& b) { return a.props() == b.props(); }
  std::size_t hash() const { return hashValue(static_cast<const Derived&>(*this).props()); }
};

}  // namespace meridale
