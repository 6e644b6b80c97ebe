/*
 * Checks the mapping between log levels and the numeric levels of the logging facility, and the
 * eviction order of the small cache used for keeping recent values.
 */
#include <gtest/gtest.h>

#include "tazel_logger/log_level.h"
#include "tazel_logger/lru_cache.h"

namespace meridale {
namespace {

TEST(LogLevel, MapsToAndFromNumericLevels) {
  struct Case {
    LogLevel level;
    int numeric;
    int lowest;  // lowest numeric level mapping back to `level`
    int highest;
  };
  const Case cases[] = {
      {LogLevel::trace, 300, -1000, 400}, {LogLevel::debug, 500, 401, 500},
      {LogLevel::info, 800, 501, 800},    {LogLevel::warning, 900, 801, 900},
      {LogLevel::error, 1000, 901, 1000}, {LogLevel::fatal, 1200, 1001, 2000},
  };
  // Neighbouring ranges meet without a gap: 400 is still trace and 401 is already debug. The
  // level's own number must also map back to it.
  for (const auto& c : cases) {
    EXPECT_EQ(toLoggingLevel(c.level), c.numeric);
    EXPECT_EQ(logLevelFromLoggingLevel(c.numeric), c.level);
    EXPECT_EQ(logLevelFromLoggingLevel(c.lowest), c.level);
    EXPECT_EQ(logLevelFromLoggingLevel(c.highest), c.level);
  }
  EXPECT_EQ(toString(LogLevel::warning), "LogLevel.warning");
  EXPECT_EQ(toString(LogMode::silent), "LogMode.silent");
  EXPECT_LT(LogLevel::warning, LogLevel::error);
}

// With room for three, looking up "a" leaves the order b, c, a. Adding "d" then evicts "b", and
// keys() lists the rest from least to most recently used.
TEST(LruCache, EvictsLeastRecentlyUsedAndRefreshesOnLookup) {
  LruCache<std::string, int> cache(3);
  int made = 0;
  // The returned count shows whether the factory ran: a hit gives the old number, a miss the next
  // one.
  auto factory = [&] { return ++made; };
  cache.putIfAbsent("a", factory);
  cache.putIfAbsent("b", factory);
  cache.putIfAbsent("c", factory);
  EXPECT_EQ(cache.putIfAbsent("a", factory), 1);  // found: no new value, now most recent
  EXPECT_EQ(made, 3);
  cache.putIfAbsent("d", factory);
  EXPECT_EQ(cache.keys(), (std::vector<std::string>{"c", "a", "d"}));
  EXPECT_FALSE(cache.contains("b"));
  EXPECT_EQ(cache.putIfAbsent("b", factory), 5);  // made anew after eviction
}

}  // namespace
}  // namespace meridale
