// The real kernel32 binding; only Windows builds compile it.
#ifdef _WIN32

#include <windows.h>

#include <mutex>
#include <stdexcept>
#include <string>

#include "local_timezone/kernel32.h"
#include "local_timezone/windows_provider.h"

namespace meridale {

namespace {

// Each entry point is looked up by name on its first call and kept in a function-local static, so
// later calls go straight through the pointer. If a lookup throws, its static stays uninitialized
// and the next call tries again.
class SystemKernel32 final : public Kernel32 {
 public:
  Heap GetProcessHeap() override {
    static const auto fn = bind<HANDLE(WINAPI*)()>("GetProcessHeap");
    return fn();
  }
  void* HeapAlloc(Heap heap, std::uint32_t flags, std::size_t bytes) override {
    static const auto fn = bind<LPVOID(WINAPI*)(HANDLE, DWORD, SIZE_T)>("HeapAlloc");
    return fn(heap, flags, bytes);
  }
  void HeapFree(Heap heap, std::uint32_t flags, void* block) override {
    static const auto fn = bind<BOOL(WINAPI*)(HANDLE, DWORD, LPVOID)>("HeapFree");
    fn(heap, flags, block);
  }
  std::uint32_t GetDynamicTimeZoneInformation(void* block) override {
    static const auto fn =
        bind<DWORD(WINAPI*)(PDYNAMIC_TIME_ZONE_INFORMATION)>("GetDynamicTimeZoneInformation");
    return fn(static_cast<PDYNAMIC_TIME_ZONE_INFORMATION>(block));
  }
  // Callers ask this before GetUserDefaultGeoName, which throws when the export is missing.
  bool hasGetUserDefaultGeoName() override { return geoName() != nullptr; }
  std::int32_t GetUserDefaultGeoName(char16_t* buffer, std::int32_t units) override {
    auto fn = geoName();
    if (fn == nullptr) throw std::runtime_error("kernel32.dll has no GetUserDefaultGeoName");
    // On Windows char16_t and wchar_t are both 16 bits wide, so the cast changes only the pointer
    // type.
    return fn(reinterpret_cast<LPWSTR>(buffer), units);
  }

 private:
  using GeoNameFn = int(WINAPI*)(LPWSTR, int);

  static HMODULE module() {
    // The module is never freed, because the function pointers cached above are valid only while
    // it stays loaded.
    static const HMODULE handle = [] {
      HMODULE h = ::LoadLibraryW(L"kernel32.dll");
      if (h == nullptr) throw std::runtime_error("kernel32.dll could not be loaded");
      return h;
    }();
    return handle;
  }

  // Fn must match the export's real signature and calling convention: GetProcAddress returns an
  // untyped address and the cast checks nothing.
  template <typename Fn>
  static Fn bind(const char* name) {
    FARPROC address = ::GetProcAddress(module(), name);
    if (address == nullptr) throw std::runtime_error(std::string("kernel32.dll has no ") + name);
    return reinterpret_cast<Fn>(address);
  }

  // Optional: absent on systems older than Windows 10 1709.
  static GeoNameFn geoName() {
    // Unlike bind, a null address is kept rather than thrown, so a missing export is also looked
    // up just once.
    static const GeoNameFn fn =
        reinterpret_cast<GeoNameFn>(::GetProcAddress(module(), "GetUserDefaultGeoName"));
    return fn;
  }
};

}  // namespace

Kernel32& Kernel32::system() {
  static SystemKernel32 kernel32;
  return kernel32;
}

const WindowsProvider& WindowsProvider::instance() {
  static const WindowsProvider provider(Kernel32::system());
  return provider;
}

}  // namespace meridale

#endif  // _WIN32
