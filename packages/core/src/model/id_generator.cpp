#include "core/model/id_generator.h"

#ifdef _WIN32
#include <bcrypt.h>
#include <windows.h>
#else
#include <sys/random.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>

namespace meridale {

namespace {

// Digits, upper case, underscore, lower case: ASCII order is value order.
constexpr std::string_view kAlphabet =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
constexpr std::int64_t kBase = 63;
static_assert(kAlphabet.size() == kBase);

constexpr std::size_t kTimeDigits = 8;
constexpr std::size_t kRandomDigits = 12;
// 252 = 4 × 63: bytes from here on would favour the first four symbols, so they are drawn again.
constexpr std::uint8_t kRejectFrom = 252;

// The low eight base-63 digits of the milliseconds, most significant first.
std::string toPushIdBase64(std::int64_t millis) {
  std::string out(kTimeDigits, '0');
  for (std::size_t i = kTimeDigits; i-- > 0;) {
    std::int64_t digit = millis % kBase;
    millis /= kBase;
    if (digit < 0) {  // floor division for instants before the epoch
      digit += kBase;
      millis -= 1;
    }
    out[i] = kAlphabet[static_cast<std::size_t>(digit)];
  }
  return out;
}

}  // namespace

void secureRandomBytes(std::uint8_t* data, std::size_t size) {
#ifdef _WIN32
  while (size > 0) {
    const auto chunk = static_cast<ULONG>(std::min<std::size_t>(size, 1u << 20));
    const NTSTATUS status = BCryptGenRandom(nullptr, data, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status < 0)
      throw std::system_error(static_cast<int>(status), std::system_category(), "BCryptGenRandom");
    data += chunk;
    size -= chunk;
  }
#else
  while (size > 0) {
    const ssize_t got = getrandom(data, size, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    data += got;
    size -= static_cast<std::size_t>(got);
  }
#endif
}

std::string generateId(const Clock& clock) {
  return generateId(clock, secureRandomBytes);
}

std::string generateId(const Clock& clock, const RandomBytes& random) {
  std::string id = toPushIdBase64(clock.nowMillis());
  id.reserve(kTimeDigits + kRandomDigits);
  // One batch covers the draws unless several bytes are rejected; then draw another.
  std::array<std::uint8_t, 16> bytes{};
  std::size_t next = bytes.size();
  while (id.size() < kTimeDigits + kRandomDigits) {
    if (next == bytes.size()) {
      random(bytes.data(), bytes.size());
      next = 0;
    }
    const std::uint8_t byte = bytes[next++];
    if (byte >= kRejectFrom) continue;
    id += kAlphabet[byte % kBase];
  }
  return id;
}

}  // namespace meridale
