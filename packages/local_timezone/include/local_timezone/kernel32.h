#pragma once

#include <cstddef>
#include <cstdint>

namespace meridale {

// The kernel32 calls the Windows provider makes, behind a seam so that its logic runs (and is
// tested) anywhere. The real binding exists only in Windows builds.
class Kernel32 {
 public:
  using Heap = void*;

  // DYNAMIC_TIME_ZONE_INFORMATION: its size and where TimeZoneKeyName (128 units) starts.
  static constexpr std::size_t kDynamicTimeZoneInformationSize = 432;
  static constexpr std::size_t kTimeZoneKeyNameOffset = 172;
  static constexpr std::size_t kTimeZoneKeyNameUnits = 128;
  static constexpr std::uint32_t kHeapZeroMemory = 0x00000008;
  static constexpr std::uint32_t kTimeZoneIdInvalid = 0xFFFFFFFF;

  virtual ~Kernel32() = default;

  virtual Heap GetProcessHeap() = 0;
  virtual void* HeapAlloc(Heap heap, std::uint32_t flags, std::size_t bytes) = 0;
  virtual void HeapFree(Heap heap, std::uint32_t flags, void* block) = 0;
  virtual std::uint32_t GetDynamicTimeZoneInformation(void* block) = 0;
  // Older systems lack this export: false then. Any other failure to bind it throws.
  virtual bool hasGetUserDefaultGeoName() = 0;
  virtual std::int32_t GetUserDefaultGeoName(char16_t* buffer, std::int32_t units) = 0;

#ifdef _WIN32
  // The real kernel32, each function bound by name on first use and kept for the process.
  static Kernel32& system();
#endif
};

}  // namespace meridale
