#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <local_timezone/local_timezone.h>
#include <local_timezone_testing/fake_provider.h>
#include <ulvane_local_timezone/local_timezone_watcher.h>
#include <ulvane_local_timezone/timezone_signals.h>
#include <ulvane_local_timezone_testing/fake_timezone_signal_source.h>

#include "core/time/world_map.h"

namespace meridale {
namespace {

NamedLocalTimezone zone(const std::string& id) {
  return NamedLocalTimezone(id, id, id);
}

// The zone that stands for "here" while the device's zone is watched, as the program's clocks
// watch it: read once, and read again at each change the watcher notices, before its listeners
// hear of the change.
class DeviceZoneHereTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(LocalTimezoneWatcher::isWatching());
    if (const char* tz = std::getenv("TZ")) savedTz_ = tz;
    ::unsetenv("TZ");
    provider->setZone(zone("Asia/Tokyo"));
    LocalTimezone::setProvider(provider);
    auto fake = std::make_unique<FakeTimezoneSignalSource>();
    source = fake.get();
    timezoneSignals().setSource(std::move(fake));
  }
  void TearDown() override {
    LocalTimezone::setProvider(nullptr);
    if (savedTz_) ::setenv("TZ", savedTz_->c_str(), 1);
  }

  std::shared_ptr<FakeProvider> provider = std::make_shared<FakeProvider>();
  FakeTimezoneSignalSource* source = nullptr;

 private:
  std::optional<std::string> savedTz_;
};

TEST_F(DeviceZoneHereTest, FollowsAChangeTheWatcherNotices) {
  std::vector<std::string> heard;
  const LocalTimezoneListener listener(
      [&](const LocalTimezoneEvent&) { heard.push_back(WorldMap::localLocation()->name()); });
  LocalTimezoneWatcher::addListener(listener);
  EXPECT_EQ(WorldMap::localLocation()->name(), "Asia/Tokyo");
  const int reads = provider->reads();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(WorldMap::localLocation()->name(), "Asia/Tokyo");
  EXPECT_EQ(provider->reads(), reads) << "read again while nothing changed";

  provider->setZone(zone("Europe/Paris"));
  ASSERT_TRUE(source->send());
  EXPECT_EQ(heard, std::vector<std::string>{"Europe/Paris"});
  EXPECT_EQ(WorldMap::localLocation()->name(), "Europe/Paris");

  // Unwatched, every reading asks the device again.
  LocalTimezoneWatcher::removeListener(listener);
  provider->setZone(zone("Asia/Kolkata"));
  EXPECT_EQ(WorldMap::localLocation()->name(), "Asia/Kolkata");
}

}  // namespace
}  // namespace meridale
