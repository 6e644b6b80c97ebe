/*
 * Drives the time-zone actions of the settings through SettingsContext, over a store signed in as
 * "u1" and surrounded by fakes. The fixture hooks the store, its settings box and a few small
 * services into shared objects and unhooks them after each test. An action can finish later than
 * the call that starts it, so the tests pump events or wait for the busy flag before they look at
 * the store, the logged events or the report.
 */
#include <gtest/gtest.h>

#include "search/location_value.h"
#include "services/app_manager_object.h"
#include "settings/app_settings.h"
#include "settings/settings_context.h"
#include "store_fixture.h"

namespace meridale::testing {
namespace {

// The time-zone page's actions over a signed-in store of fakes.
class TimezoneActions : public StoreTest {
 protected:
  // The same account is seeded in the cache and on the server before init, and syncing must have
  // ended before the shared objects are attached, so each test starts from a settled store.
  void SetUp() override {
    StoreTest::SetUp();
    const Entity me = makeEntity("u1", "Me", {"u1"});
    seedCache("u1", makeAccount("u1", {}), me, {});
    seedServer("u1", makeAccount("u1", {}), me, {});
    auth->user = SessionUser{"u1", false};
    ASSERT_TRUE(finish(store->init(false)));
    ASSERT_TRUE(waitUntil([&] { return !store->syncing(); }));
    AppManagerObject::instance()->setStore(store);
    AppSettings::instance()->setBox(settings);
    SettingsContext::Services services;
    // Captures the fixture, so the services have to be withdrawn before it is destroyed; TearDown
    // does that.
    services.logEvent = [this](std::string name, bool) { events.push_back(name); };
    services.packageInfo = [] { return PackageInfo{"1.2.3", "45"}; };
    services.operatingSystem = [] { return QStringLiteral("Test OS 1"); };
    context()->setServices(services);
  }
  // The shared objects let go first, before StoreTest::TearDown takes down what they point to.
  void TearDown() override {
    context()->setServices({});
    AppSettings::instance()->setBox(nullptr);
    AppManagerObject::instance()->setStore(nullptr);
    StoreTest::TearDown();
  }
  static SettingsContext* context() { return SettingsContext::instance(); }
  static QVariant zone(const char* name) {
    return QVariant::fromValue(LocationValue(std::make_shared<const TimezoneModel>(name)));
  }
  // A check that nothing happened has no condition to wait for, so a fixed number of rounds is
  // run. Each round acknowledges cloud writes and then drains events, which leaves a later round
  // to acknowledge writes that those events cause.
  void settle() {
    for (int i = 0; i < 20; ++i) {
      cloud->ackAll();
      drainEvents();
    }
  }

  std::vector<std::string> events;
};

TEST_F(TimezoneActions, OnlyAChangeThatWasMadeIsCounted) {
  context()->chooseManualLocation(zone("America/New_York"));
  settle();
  EXPECT_EQ(store->user()->userLocation()->name(), "America/New_York");
  EXPECT_EQ(events, std::vector<std::string>{"timezone_changed"});

  // While the device's zone is followed the store refuses a manual zone: nothing is posted.
  context()->setAutoDetect(true);
  ASSERT_TRUE(waitUntil([] { return !context()->timezoneBusy(); }));
  EXPECT_TRUE(store->useSystemTimezone());
  context()->chooseManualLocation(zone("Europe/London"));
  settle();
  // Still one entry, so switching to the device's zone did not log an event either.
  EXPECT_EQ(events, std::vector<std::string>{"timezone_changed"});
  // Nothing readable, nothing done.
  context()->chooseManualLocation(QVariant(42));
  settle();
  EXPECT_EQ(events, std::vector<std::string>{"timezone_changed"});
}

TEST_F(TimezoneActions, ASecondTapOnAutoDetectWhileTheFirstRunsIsIgnored) {
  // The switch waits for the home widgets' refresh; hold it so the first tap is still running.
  system->holdWidgets = true;
  // Compared as a difference, since set-up may already have refreshed the widgets.
  const int refreshes = system->homeWidgetUpdates;
  context()->setAutoDetect(true);
  drainEvents();
  ASSERT_TRUE(context()->timezoneBusy());
  // The store switches before the widget refresh is done; the busy flag is what still waits for
  // the gate.
  EXPECT_TRUE(store->useSystemTimezone());
  context()->setAutoDetect(false);  // the second tap
  drainEvents();
  EXPECT_TRUE(store->useSystemTimezone());
  EXPECT_EQ(system->homeWidgetUpdates, refreshes + 1);

  system->widgetGate.complete();
  ASSERT_TRUE(waitUntil([] { return !context()->timezoneBusy(); }));
  // The second tap was dropped, not queued: once the gate opens the setting stays on and the
  // refresh count does not rise again.
  EXPECT_TRUE(store->useSystemTimezone());
  EXPECT_EQ(system->homeWidgetUpdates, refreshes + 1);
  // Once it has finished the row answers again.
  system->holdWidgets = false;
  context()->setAutoDetect(false);
  ASSERT_TRUE(waitUntil([] { return !context()->timezoneBusy(); }));
  EXPECT_FALSE(store->useSystemTimezone());
}

TEST_F(TimezoneActions, TheReportCarriesTheFailureWithoutPersonalFacts) {
  EXPECT_EQ(context()->timezoneIssueBody(), std::nullopt);
  context()->setAutoDetect(true);
  ASSERT_TRUE(waitUntil([] { return !context()->timezoneBusy(); }));
  // Plays the device failing to tell its zone by calling the registered listener directly. A
  // listener must be there by now, because front() on an empty list is undefined.
  deviceZone->listeners.front()(LocalTimezoneUnavailable(
      std::make_shared<const LocalTimezoneUnavailableException>("Linux", "no zone")));
  ASSERT_TRUE(store->autoDetectedTimezoneFailure().has_value());
  // The failure carries an empty system value, which the report below shows as "Unavailable".
  EXPECT_EQ(context()->timezoneFailureSystemValue(), "");

  const auto body = context()->timezoneIssueBody();
  ASSERT_TRUE(body);
  EXPECT_TRUE(body->contains("\nSystem timezone value: Unavailable\n"));
  // The failure does not erase the zone detected earlier, so the report can still name it.
  EXPECT_TRUE(body->contains("\nDetected timezone: Asia/Tokyo\n"));
  EXPECT_TRUE(body->contains("\nApp version: 1.2.3+45\n"));
  EXPECT_TRUE(body->contains("\nOperating system: Test OS 1\n"));
  EXPECT_TRUE(body->contains("\nError: "));
  EXPECT_FALSE(body->contains("u1"));
  EXPECT_FALSE(body->contains("@example.com"));
}

}  // namespace
}  // namespace meridale::testing
