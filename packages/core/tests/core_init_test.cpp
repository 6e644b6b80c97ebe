/*
 * Runs Core::initialize and checks that the logger is silent and that the zone database answers
 * offset queries. The logger settings are shared by the whole test binary, so the fixture saves
 * them before the test and restores them afterwards.
 */
#include <gtest/gtest.h>

#include <core/core.h>
#include <core/time/world_map.h>
#include <tazel_logger/tazel_logger.h>

#include "test_time.h"

namespace meridale {
namespace {

using std::chrono::hours;

class CoreInitTest : public ::testing::Test {
 protected:
  // Other suites in this binary log normally.
  void TearDown() override { TazelLogger::init(mode_, capture_); }

  // Both members are read while the fixture is built, before the test body changes the logger.
  LogMode mode_ = TazelLogger::mode();
  bool capture_ = TazelLogger::captureStackTrace();
};

TEST_F(CoreInitTest, SilencesTheLoggerAndLoadsTheZones) {
  // The second pass shows that initialising again leaves the same state.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    Core::initialize();
    EXPECT_EQ(TazelLogger::mode(), LogMode::silent);
    EXPECT_FALSE(TazelLogger::captureStackTrace());
    ASSERT_TRUE(WorldMap::isLoaded());
    EXPECT_GT(WorldMap::locations().size(), 590u);
    const auto beirut = WorldMap::getLocation("Asia/Beirut");
    EXPECT_EQ(beirut->offsetAt(utc(2026, 1, 15)), hours{2});
    EXPECT_EQ(beirut->offsetAt(utc(2026, 7, 15)), hours{3});
    EXPECT_EQ(beirut->offsetAt(utc(1870, 1, 1)).count(), 2 * 3600 + 22 * 60);  // local mean time
  }
}

}  // namespace
}  // namespace meridale
