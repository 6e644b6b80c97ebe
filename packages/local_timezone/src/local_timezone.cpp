/*
 * Answers zone queries from the installed provider when there is one, and from the platform's own
 * otherwise. Beside that it keeps a stamp that moves when the provider is replaced, when watching
 * is switched, or when a possible zone change is reported.
 */
#include "local_timezone/local_timezone.h"

#include <atomic>

#include "local_timezone/linux_provider.h"
#include "local_timezone/local_timezone_exception.h"
#include "local_timezone/windows_provider.h"

namespace meridale {

namespace {

std::shared_ptr<const Provider>& overridden() {
  static std::shared_ptr<const Provider> provider;
  return provider;
}

#if !defined(_WIN32) && !defined(__linux__)
class UnsupportedProvider final : public Provider {
 public:
  NamedLocalTimezone resolve() const override {
    throw LocalTimezoneUnavailableException("this platform", "no provider for this platform");
  }
};
#endif

struct Stamp {
  // Numbering starts at 1, which leaves 0 to mean that the zone is not watched.
  std::atomic<std::uint64_t> next{1};
  std::atomic<bool> watched{false};
  std::atomic<std::uint64_t> current{0};
};

Stamp& stamp() {
  static Stamp instance;
  return instance;
}

void moveStamp() {
  Stamp& s = stamp();
  // The counter advances even while unwatched, so switching watching off and on gives a new stamp:
  // 5 becomes 0, then 7.
  const std::uint64_t next = s.next.fetch_add(1, std::memory_order_relaxed);
  s.current.store(s.watched.load(std::memory_order_relaxed) ? next : 0, std::memory_order_release);
}

}  // namespace

const Provider& LocalTimezone::platformProvider() {
#if defined(_WIN32)
  return WindowsProvider::instance();
#elif defined(__linux__)
  return LinuxProvider::instance();
#else
  static const UnsupportedProvider provider;
  return provider;
#endif
}

NamedLocalTimezone LocalTimezone::getTimeZone() {
  // Hold the provider for the whole read, so a test that swaps it meanwhile cannot free it.
  if (const auto provider = overridden()) return provider->resolve();
  return platformProvider().resolve();
}

void LocalTimezone::setProvider(std::shared_ptr<const Provider> provider) {
  overridden() = std::move(provider);
  moveStamp();
}

std::uint64_t LocalTimezone::readStamp() {
  return stamp().current.load(std::memory_order_acquire);
}

void LocalTimezone::setWatched(bool watched) {
  // The flag is set first, because moveStamp reads it to choose between a number and 0.
  stamp().watched.store(watched, std::memory_order_relaxed);
  moveStamp();
}

void LocalTimezone::zoneMayHaveChanged() {
  moveStamp();
}

}  // namespace meridale
