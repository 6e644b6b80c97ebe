/*
 * Runs the process-wide watcher against a fake zone provider and a fake signal source. A test sets
 * a zone on the provider, fires a signal by hand, and compares the texts its recorders collected.
 * The first listener added makes the watcher read a baseline zone, and later checks send an event
 * only when the result differs from the last known one. Because the watcher is static, listeners
 * left behind would leak into the next test, so the fixture tracks them and removes them at the
 * end. The last test needs no watcher and checks the event values alone.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <local_timezone/local_timezone.h>
#include <local_timezone_testing/fake_provider.h>

#include <ulvane_local_timezone_testing/fake_timezone_signal_source.h>
#include "ulvane_local_timezone/global_error_handler.h"
#include "ulvane_local_timezone/local_timezone_watcher.h"
#include "ulvane_local_timezone/timezone_signals.h"

namespace meridale {
namespace {

// Uses one id for all three names, which gives the short text seen in kLondon; differing names are
// printed too, as the last test shows.
NamedLocalTimezone zone(const std::string& id) {
  return NamedLocalTimezone(id, id, id);
}

// Drives the one watcher with a fake zone and fake change signals.
class LocalTimezoneWatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LocalTimezone::setProvider(provider);
    auto fake = std::make_unique<FakeTimezoneSignalSource>();
    // The pointer is taken before the move, since afterwards timezoneSignals() owns the fake and
    // this is the test's only way to reach it.
    source = fake.get();
    timezoneSignals().setSource(std::move(fake));
    GlobalErrorHandler::set([this](const ErrorDetails& d) { reports.push_back(d); });
    // Berlin must be in place before a test adds its first listener, because that add reads the
    // baseline.
    provider->setZone(zone("Europe/Berlin"));
  }
  void TearDown() override {
    // A test may have removed some of these already, so removing an absent listener has to be
    // harmless. Once the last one is gone, the watcher must have stopped and cancelled its source.
    for (const auto& l : added) LocalTimezoneWatcher::removeListener(l);
    EXPECT_FALSE(LocalTimezoneWatcher::isWatching());
    EXPECT_FALSE(source->isListening());
    LocalTimezone::setProvider(nullptr);
    GlobalErrorHandler::set(nullptr);
  }

  // A listener that records the text of every event it hears.
  LocalTimezoneListener recorder(std::vector<std::string>& into) {
    // The vector is held by reference and belongs to the test body. No signal may fire between the
    // end of the body and TearDown, when the listener is still registered but the vector is gone.
    return LocalTimezoneListener(
        [&into](const LocalTimezoneEvent& e) { into.push_back(toString(e)); });
  }
  void add(const LocalTimezoneListener& l) {
    // Recorded before registering, so TearDown removes the listener even when addListener throws.
    added.push_back(l);
    LocalTimezoneWatcher::addListener(l);
  }
  // A failed ASSERT here leaves only this helper; the calling test goes on.
  void signal() { ASSERT_TRUE(source->send()) << "the watcher is not subscribed"; }

  std::shared_ptr<FakeProvider> provider = std::make_shared<FakeProvider>();
  FakeTimezoneSignalSource* source = nullptr;
  std::vector<ErrorDetails> reports;
  std::vector<LocalTimezoneListener> added;
};

const std::string kLondon = "LocalTimezoneChanged(NamedLocalTimezone(Europe/London))";

TEST_F(LocalTimezoneWatcherTest, SendsOnlyDifferences) {
  std::vector<std::string> events;
  add(recorder(events));
  EXPECT_TRUE(LocalTimezoneWatcher::isWatching());
  EXPECT_TRUE(source->isListening());
  EXPECT_EQ(provider->reads(), 1);
  EXPECT_TRUE(events.empty()) << "the first read sends nothing";

  signal();
  EXPECT_TRUE(events.empty());

  provider->setZone(zone("Europe/London"));
  signal();
  // London is already the last known zone by now, so the second signal adds nothing and one event
  // remains.
  signal();
  EXPECT_EQ(events, std::vector<std::string>{kLondon});

  // Changed and changed back between two checks.
  provider->setZone(zone("Asia/Tokyo"));
  // No signal came while Tokyo was set, so the watcher never read it: the check compares London
  // with London.
  provider->setZone(zone("Europe/London"));
  signal();
  EXPECT_EQ(events.size(), 1u);

  // Zones compare by all three names.
  provider->setZone(NamedLocalTimezone("GMT Standard Time", "Europe/London", "Europe/London"));
  signal();
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(LocalTimezoneWatcherTest, UnavailableOnceThenBack) {
  std::vector<std::string> events;
  add(recorder(events));
  provider->setUnavailable("first reason");
  signal();
  // Still unavailable, only with another reason: no second event, so the expected list holds just
  // the first reason.
  provider->setUnavailable("another reason");
  signal();
  provider->setZone(zone("Europe/London"));
  signal();
  EXPECT_EQ(events,
            (std::vector<std::string>{
                "LocalTimezoneUnavailable(LocalTimezoneUnavailableException: No IANA timezone "
                "could be resolved on fake: first reason)",
                kLondon}));
}

TEST_F(LocalTimezoneWatcherTest, ListenerEntries) {
  std::vector<std::string> twice, other;
  const auto doubled = recorder(twice);
  add(doubled);
  // The same listener added twice holds two entries, so the one change to London reaches it twice.
  add(doubled);
  add(recorder(other));
  EXPECT_EQ(provider->reads(), 1) << "later listeners do not read again";

  provider->setZone(zone("Europe/London"));
  signal();
  EXPECT_EQ(twice.size(), 2u);

  // Takes away one of the two entries. Paris then adds one more text, 2 + 1 = 3, while the other
  // recorder has heard London and Paris, 2.
  LocalTimezoneWatcher::removeListener(doubled);
  LocalTimezoneWatcher::removeListener(recorder(other));  // never added: a different listener
  EXPECT_TRUE(LocalTimezoneWatcher::isWatching());
  provider->setZone(zone("Europe/Paris"));
  signal();
  EXPECT_EQ(twice.size(), 3u);
  EXPECT_EQ(other.size(), 2u);
}

TEST_F(LocalTimezoneWatcherTest, RestartReadsAfreshWithoutEvent) {
  std::vector<std::string> events;
  const auto listener = recorder(events);
  add(listener);
  LocalTimezoneWatcher::removeListener(listener);
  EXPECT_FALSE(LocalTimezoneWatcher::isWatching());
  EXPECT_FALSE(source->isListening());

  provider->setZone(zone("Europe/London"));
  // The change happened while nobody listened. Starting again takes a second read as the new
  // baseline, so London is never announced.
  add(listener);
  EXPECT_EQ(provider->reads(), 2);
  EXPECT_TRUE(events.empty());
  signal();
  EXPECT_TRUE(events.empty()) << "London is the last known zone now";
}

TEST_F(LocalTimezoneWatcherTest, ThrowingListenerIsReportedAndOthersStillHear) {
  std::vector<std::string> events;
  // Added ahead of the recorder, so the recorder's event shows that dispatch goes on after a
  // throw.
  add(LocalTimezoneListener([](const LocalTimezoneEvent&) { throw std::runtime_error("boom"); }));
  add(recorder(events));
  provider->setZone(zone("Europe/London"));
  signal();
  EXPECT_EQ(events, std::vector<std::string>{kLondon});
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].library, "ulvane_local_timezone");
  EXPECT_EQ(reports[0].context, "while notifying a local timezone listener of " + kLondon);
  EXPECT_THROW(std::rethrow_exception(reports[0].exception), std::runtime_error);
}

TEST_F(LocalTimezoneWatcherTest, ListenersAddedDuringDispatchHearTheNextCheck) {
  std::vector<std::string> late;
  const auto lateListener = recorder(late);
  bool addedLate = false;
  // The flag limits this to one late add. London is being dispatched when the late listener joins,
  // so it hears nothing until Paris, and then exactly one event.
  add(LocalTimezoneListener([&](const LocalTimezoneEvent&) {
    if (!addedLate) add(lateListener);
    addedLate = true;
  }));
  provider->setZone(zone("Europe/London"));
  signal();
  EXPECT_TRUE(late.empty());
  provider->setZone(zone("Europe/Paris"));
  signal();
  EXPECT_EQ(late.size(), 1u);
}

TEST_F(LocalTimezoneWatcherTest, ReturnToForegroundChecks) {
  std::vector<std::string> events;
  add(recorder(events));
  provider->setZone(zone("Europe/London"));
  // Emitted by hand on the application object, without the fake source: going inactive checks
  // nothing, becoming active reads the zone at once.
  emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
  EXPECT_TRUE(events.empty());
  emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
  EXPECT_EQ(events, std::vector<std::string>{kLondon});
}

TEST_F(LocalTimezoneWatcherTest, OtherReadErrors) {
  std::vector<std::string> events;
  const auto listener = recorder(events);
  provider->setError("platform layer broke");
  // The first read happens inside addListener, so its error goes to the caller, and the failed add
  // must leave neither a watch nor a subscription.
  EXPECT_THROW(LocalTimezoneWatcher::addListener(listener), std::runtime_error);
  added.push_back(listener);
  EXPECT_FALSE(LocalTimezoneWatcher::isWatching());
  EXPECT_FALSE(source->isListening());
  LocalTimezoneWatcher::removeListener(listener);

  // During a check the error cannot reach the signal's sender; it goes to the global handler.
  provider->setZone(zone("Europe/Berlin"));
  add(listener);
  provider->setError("platform layer broke");
  signal();
  // Just one report: the earlier failure was thrown to its caller and not reported as well.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].context, "while checking the local timezone");
  EXPECT_TRUE(events.empty());
}

TEST(LocalTimezoneEventTest, EqualityHashAndText) {
  const LocalTimezoneChanged a(
      NamedLocalTimezone("India Standard Time", "Asia/Calcutta", "Asia/Kolkata"));
  const LocalTimezoneChanged b(
      NamedLocalTimezone("India Standard Time", "Asia/Calcutta", "Asia/Kolkata"));
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hash(), b.hash());
  EXPECT_EQ(a.hash(), a.zone().hash());
  EXPECT_EQ(a.toString(),
            "LocalTimezoneChanged(NamedLocalTimezone(Asia/Kolkata, name: Asia/Calcutta, raw: "
            "India Standard Time))");

  auto exception = std::make_shared<const LocalTimezoneUnavailableException>("windows", "x");
  const LocalTimezoneUnavailable same1(exception), same2(exception);
  const LocalTimezoneUnavailable other(
      std::make_shared<const LocalTimezoneUnavailableException>("windows", "x"));
  // Equality follows the shared exception object, not its text: two events around one exception
  // match, while an equal-looking second exception makes a different event.
  EXPECT_EQ(same1, same2);
  EXPECT_NE(same1, other);
  EXPECT_EQ(toString(LocalTimezoneEvent(same1)),
            "LocalTimezoneUnavailable(LocalTimezoneUnavailableException: No IANA timezone could "
            "be resolved on windows: x)");
}

}  // namespace
}  // namespace meridale
