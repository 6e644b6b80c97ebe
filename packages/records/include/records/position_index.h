#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace meridale::detail {

// Positions in a sequence by the hash of their item, for the ordered containers once they are
// too long to search along. Holds positions only, never the items, so copying or moving the
// sequence with its index keeps both valid. Open addressing over a power-of-two table kept at
// most half full; 0 marks a free slot, position p is stored as p + 1.
class PositionIndex {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  bool active() const { return !slots_.empty(); }
  void clear() { slots_.clear(); }

  // The position whose item `matches(position)`, among those placed under `hash`; npos if none.
  template <typename Matches>
  std::size_t find(std::size_t hash, Matches&& matches) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = start(hash);; i = (i + 1) & mask) {
      const std::uint32_t slot = slots_[i];
      if (slot == 0) return npos;
      if (matches(std::size_t{slot - 1})) return slot - 1;
    }
  }

  // Places `position` (the last of `count` items) under `hash`; grows by placing every item
  // again (`hashAt(position)`) when the table would be more than half full.
  template <typename HashAt>
  void add(std::size_t hash, std::size_t position, std::size_t count, HashAt&& hashAt) {
    if (count * 2 > slots_.size()) {
      rebuild(count, hashAt);
      return;
    }
    place(hash, position);
  }

  // Places the first `count` positions in a table with room for at least `capacity`.
  template <typename HashAt>
  void rebuild(std::size_t count, HashAt&& hashAt, std::size_t capacity = 0) {
    std::size_t size = 32;
    while (size < 2 * (count > capacity ? count : capacity)) size *= 2;
    slots_.assign(size, 0);
    shift_ = 64;
    for (std::size_t s = size; s > 1; s >>= 1) --shift_;
    for (std::size_t p = 0; p < count; ++p) place(hashAt(p), p);
  }

 private:
  // Fibonacci hashing spreads hashes that differ only in their high or low bits.
  std::size_t start(std::size_t hash) const {
    return static_cast<std::size_t>((std::uint64_t{hash} * 0x9e3779b97f4a7c15ULL) >> shift_);
  }
  void place(std::size_t hash, std::size_t position) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = start(hash);
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = static_cast<std::uint32_t>(position + 1);
  }

  std::vector<std::uint32_t> slots_;
  unsigned shift_ = 64;
};

}  // namespace meridale::detail
