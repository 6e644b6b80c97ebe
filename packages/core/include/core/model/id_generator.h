#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include <records/clock.h>

namespace meridale {

// Fills `size` bytes at `data` with random bytes, or throws.
using RandomBytes = std::function<void(std::uint8_t* data, std::size_t size)>;

// The system's cryptographically secure source: getrandom on Linux, BCryptGenRandom on Windows.
// Throws std::system_error when the source fails; there is no weaker fallback.
void secureRandomBytes(std::uint8_t* data, std::size_t size);

// A new 20-character record id: the creation millisecond as 8 base-63 digits, then 12 random
// base-63 symbols. Ids of different milliseconds sort by creation time as plain text. Keeps no
// state between calls, so ids of one millisecond are ordered by chance.
std::string generateId(const Clock& clock = Clock::system());
// The same with another random source, for tests.
std::string generateId(const Clock& clock, const RandomBytes& random);

}  // namespace meridale
