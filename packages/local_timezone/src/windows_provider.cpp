/*
 * Turns the Windows time-zone setting into an IANA zone. resolve reads the zone key and then the
 * region, maps the pair through the built-in tables, checks the shape of the result and replaces
 * an old id by its current one. Both reads let kernel32 fill a zeroed heap block and decode UTF-16
 * text from it, with HeapBlock freeing the block on the way out. Without a key or a mapping there
 * is no zone, whereas a missing region only makes the mapping less specific.
 */
#include "local_timezone/windows_provider.h"

#include <cstring>
#include <utility>

#include "local_timezone/local_timezone_exception.h"
#include "local_timezone/windows_zones.h"
#include "local_timezone/zone_tables.h"

namespace meridale {

namespace {

[[noreturn]] void unavailable(std::string reason) {
  throw LocalTimezoneUnavailableException("windows", std::move(reason));
}

// Frees a heap block however the read ends.
class HeapBlock {
 public:
  HeapBlock(Kernel32& kernel32, Kernel32::Heap heap, void* block)
      : kernel32_(kernel32), heap_(heap), block_(block) {}
  ~HeapBlock() { kernel32_.HeapFree(heap_, 0, block_); }
  HeapBlock(const HeapBlock&) = delete;
  HeapBlock& operator=(const HeapBlock&) = delete;

  // byteOffset counts bytes and index counts 16-bit units. Nothing is checked against the block's
  // size, so callers must bound the index, as decodeUtf16 does with maxUnits.
  std::uint16_t unit(std::size_t byteOffset, std::size_t index) const {
    std::uint16_t value;
    std::memcpy(&value, static_cast<const char*>(block_) + byteOffset + index * 2, sizeof value);
    return value;
  }

 private:
  Kernel32& kernel32_;
  Kernel32::Heap heap_;
  void* block_;
};

std::string inQuotes(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

}  // namespace

NamedLocalTimezone WindowsProvider::resolve() const {
  std::string key = readTimeZoneKeyName();
  if (key.empty()) unavailable("GetDynamicTimeZoneInformation reported an empty key name");
  const auto region = readRegion();
  const auto ianaName =
      windowsZoneToIana(key, region ? std::optional<std::string_view>(*region) : std::nullopt);
  if (!ianaName) {
    unavailable("no CLDR mapping for the Windows zone key " + inQuotes(key) + " (bundled CLDR " +
                std::string(kBundledCldrRelease) + ")");
  }
  if (!isPlausibleZoneName(*ianaName)) {
    unavailable("the bundled CLDR table maps " + inQuotes(key) + " to " + inQuotes(*ianaName) +
                ", which is not shaped like a zone name");
  }
  std::string id = canonicalizeTimezoneId(*ianaName);
  // For "India Standard Time" the raw value is that key, the name is "Asia/Calcutta" and the id is
  // "Asia/Kolkata".
  return NamedLocalTimezone(std::move(key), *ianaName, std::move(id));
}

std::string WindowsProvider::readTimeZoneKeyName() const {
  Kernel32::Heap heap = kernel32_.GetProcessHeap();
  void* block = kernel32_.HeapAlloc(heap, Kernel32::kHeapZeroMemory,
                                    Kernel32::kDynamicTimeZoneInformationSize);
  // Checked before the guard exists, so a failed allocation is not passed to HeapFree.
  if (block == nullptr) unavailable("HeapAlloc could not allocate DYNAMIC_TIME_ZONE_INFORMATION");
  HeapBlock guard(kernel32_, heap, block);
  if (kernel32_.GetDynamicTimeZoneInformation(block) == Kernel32::kTimeZoneIdInvalid)
    unavailable("GetDynamicTimeZoneInformation returned TIME_ZONE_ID_INVALID");
  // A key that fills the field has no terminating zero; the unit limit then ends the read.
  return decodeUtf16([&](std::size_t i) { return guard.unit(Kernel32::kTimeZoneKeyNameOffset, i); },
                     Kernel32::kTimeZoneKeyNameUnits);
}

std::optional<std::string> WindowsProvider::readRegion() const {
  constexpr std::int32_t kUnits = 16;
  // This check and the allocation stand outside the try block, so an exception from either reaches
  // the caller of resolve.
  if (!kernel32_.hasGetUserDefaultGeoName()) return std::nullopt;
  Kernel32::Heap heap = kernel32_.GetProcessHeap();
  void* buffer = kernel32_.HeapAlloc(heap, Kernel32::kHeapZeroMemory, kUnits * 2);
  if (buffer == nullptr) return std::nullopt;
  HeapBlock guard(kernel32_, heap, buffer);
  // The region only refines the key's mapping, so any failure here just means "no region".
  try {
    const std::int32_t count =
        kernel32_.GetUserDefaultGeoName(static_cast<char16_t*>(buffer), kUnits);
    // The count only tells success from failure; the length of the text comes from the first zero
    // unit or the 16-unit limit.
    if (count <= 0) return std::nullopt;
    return decodeUtf16([&](std::size_t i) { return guard.unit(0, i); }, kUnits);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace meridale
