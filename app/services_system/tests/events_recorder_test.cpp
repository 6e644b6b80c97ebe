/*
 * Tests event counters kept as JSON in a preferences store, and what is built on them: triggers
 * that call back at certain counts and a rating dialog limited by time. The fixtures stack: the
 * base one gives an empty in-memory store, the next starts the recorder on it and adds hand-moved
 * timers and clock, and the last opens a key-value storage over the same store. The recorder and
 * that storage are process-wide, so the fixtures reset them around a test. The recorder has to be
 * initialised before its instance is asked for.
 */
#include "services_system/events_recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLoggingCategory>

#include <sstream>

#include <records_testing/fake_clock.h>
#include <tazel_storage/shared_preferences_backend.h>
#include <tazel_storage/tazel_storage.h>

#include <tazel_logger_testing/log_recorder.h>

#include "services_system/desktop_system_services.h"
#include "services_system/event_triggers.h"

namespace meridale {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace std::chrono_literals;

class EventsRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EventsRecorder::reset();
    preferences = PreferencesStore::inMemory();
  }
  void TearDown() override { EventsRecorder::reset(); }

  // Writes raw JSON under the event's name, past the recorder, so a test can plant records that
  // counting would not produce.
  void store(const std::string& key, const std::string& json) {
    preferences->set(key, StoredValue(json));
  }

  std::shared_ptr<PreferencesStore> preferences;
};

TEST_F(EventsRecorderTest, UnusableBeforeInitAndAfterReset) {
  // EXPECT_THROW looks only at the type, so the inner catch checks the message and then rethrows
  // for the outer check.
  EXPECT_THROW(
      {
        try {
          EventsRecorder::instance();
        } catch (const std::logic_error& e) {
          EXPECT_STREQ(e.what(), "EventsRecorder not initialized");
          throw;
        }
      },
      std::logic_error);
  EventsRecorder::init(preferences);
  EXPECT_TRUE(EventsRecorder::reset());
  EXPECT_THROW(EventsRecorder::instance(), std::logic_error);
}

TEST_F(EventsRecorderTest, CountsAndSkipsOnlyTheFirstNotification) {
  auto& recorder = EventsRecorder::init(preferences);
  int notified = 0;
  recorder.addListener([&] { ++notified; });
  EXPECT_TRUE(recorder.recordEvent("event_app_opened"));
  // The first event after init is stored but not announced. The second reaches the listener, so
  // two events give a count of 2 and one notification.
  EXPECT_EQ(notified, 0);
  EXPECT_TRUE(recorder.recordEvent("event_app_opened"));
  EXPECT_EQ(notified, 1);
  // The stored text is compared as a whole, so the key order and the empty extra object are part
  // of the expected format.
  EXPECT_EQ(std::get<std::string>(*preferences->get("event_app_opened")),
            R"({"name":"event_app_opened","count":2,"extra":{}})");
  EXPECT_EQ(recorder.getRecordFor("event_unknown"), std::nullopt);
}

TEST_F(EventsRecorderTest, ReadsStoredRecords) {
  struct Case {
    std::string stored;
    std::optional<std::int64_t> count;  // none: a decoding error
  };
  // A fractional count is cut, 2.7 to 2, and a missing or null count reads as 0. A wrong type for
  // name, count or extra is a decoding error, and so is a list or text that is not JSON.
  const std::vector<Case> cases = {
      {R"({"name":"e","count":2.7,"extra":null})", 2},
      {R"({"name":"e","extra":null})", 0},
      {R"({"name":"e","count":null,"extra":{"a":1}})", 0},
      {R"({"name":"e","count":5})", 5},
      {R"({"name":3,"count":5,"extra":null})", std::nullopt},
      {R"({"name":"e","count":"5","extra":null})", std::nullopt},
      {R"({"name":"e","count":5,"extra":[1]})", std::nullopt},
      {R"([1,2])", std::nullopt},
      {R"(not json)", std::nullopt},
  };
  auto& recorder = EventsRecorder::init(preferences);
  for (const auto& c : cases) {
    // Every row overwrites the same key behind the recorder's back, so the checks pass only if it
    // reads the current value from the store.
    store("e", c.stored);
    if (c.count) {
      EXPECT_EQ(recorder.getRecordFor("e")->count, *c.count) << c.stored;
    } else {
      EXPECT_THROW(recorder.getRecordFor("e"), DecodingError) << c.stored;
      // Reading leaves the bad value as it was; counting resets it and goes on.
      EXPECT_EQ(std::get<std::string>(*preferences->get("e")), c.stored);
      EXPECT_TRUE(recorder.recordEvent("e")) << c.stored;
      EXPECT_EQ(*recorder.getRecordFor("e"), (EventRecord{"e", 1, Json::object()})) << c.stored;
    }
  }
  // An integer in the store is not JSON text at all, yet it is handled like a broken record:
  // reading throws and counting starts again from 1.
  preferences->set("e", StoredValue(std::int64_t{4}));
  EXPECT_THROW(recorder.getRecordFor("e"), DecodingError);
  EXPECT_TRUE(recorder.recordEvent("e"));
  EXPECT_EQ(recorder.getRecordFor("e")->count, 1);
}

TEST_F(EventsRecorderTest, KeepsExtraDataWhenCounting) {
  store("e", R"({"name":"e","count":1,"extra":{"k":"v"}})");
  auto& recorder = EventsRecorder::init(preferences);
  recorder.recordEvent("e");
  EXPECT_EQ(*recorder.getRecordFor("e"), (EventRecord{"e", 2, Json{{"k", "v"}}}));
}

TEST_F(EventsRecorderTest, SignOutClearsAccountCountersAndKeepsCustomTimeOnes) {
  auto& recorder = EventsRecorder::init(preferences);
  // Four plain counters and two whose names end in custom_time_picked; the reset below removes
  // only the first four.
  for (const char* name :
       {"event_app_opened", "event_slider_slid", "event_tags_filtered", "event_entity_edited",
        "event_my_custom_time_picked", "event_other_custom_time_picked"}) {
    recorder.recordEvent(name);
  }
  // A key that is no event shows that the reset leaves other preferences in the same store alone.
  preferences->set("unrelated", StoredValue(std::string("x")));
  EXPECT_TRUE(EventsRecorder::reset());
  EXPECT_THAT(preferences->keys(), ElementsAre("event_my_custom_time_picked",
                                               "event_other_custom_time_picked", "unrelated"));
  // A new recorder over the same store finds the surviving count, so the counts live in the
  // preferences and not in the recorder object.
  auto& fresh = EventsRecorder::init(preferences);
  EXPECT_EQ(fresh.getRecordFor("event_my_custom_time_picked")->count, 1);
}

// The rating triggers over the recorder, with time moved by hand.
class TriggerTest : public EventsRecorderTest {
 protected:
  void SetUp() override {
    EventsRecorderTest::SetUp();
    // Has to follow the base set-up, which drops any earlier recorder and creates the store passed
    // here.
    EventsRecorder::init(preferences);
    services =
        std::make_shared<DesktopSystemServices>(DesktopSystemServices::Options{timers, &clock, {}});
  }

  // The services get the clock by address, so the clock is declared before them: members are
  // destroyed in reverse order, and the fixture lets go of the services first.
  std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
  FakeClock clock = FakeClock::atMillis(1'700'000'000'000);
  std::shared_ptr<DesktopSystemServices> services;
};

TEST_F(TriggerTest, EditTriggerFiresAtMultiplesOfTwoAfterThreeSeconds) {
  int calls = 0;
  auto log = testing::LogRecorder::install();
  auto unregister = triggerOnEvents(
      {std::make_shared<MinimumEventRecordedTrigger>(services, "event_entity_edited", 2, true)},
      [&]() -> QCoro::Task<void> {
        ++calls;
        co_return;
      },
      "Rating Trigger", timers);
  auto& recorder = EventsRecorder::instance();
  recorder.recordEvent("event_app_opened");  // the start's event reaches nobody
  std::vector<int> callsAfter;
  for (int edit = 1; edit <= 4; ++edit) {
    recorder.recordEvent("event_entity_edited");
    timers->advance(2999ms);
    // One millisecond short of three seconds, the total must still be the one noted after the edit
    // before.
    EXPECT_EQ(calls, static_cast<int>(callsAfter.empty() ? 0 : callsAfter.back())) << edit;
    timers->advance(1ms);
    callsAfter.push_back(calls);
  }
  // The expected log ends with the removal, so the fifth edit must neither call back nor leave a
  // line.
  unregister();
  recorder.recordEvent("event_entity_edited");
  // Only the trigger's own lines.
  std::string out;
  for (const std::string& line : log->messages(LogLevel::info)) {
    if (line.starts_with("[Rating Trigger] ")) out += line + "\n";
  }
  TazelLogger::resetForTesting();
  // Totals after edits 1 to 4: counts 2 and 4 call back, 1 and 3 are skipped.
  EXPECT_THAT(callsAfter, ElementsAre(0, 1, 1, 2));
  EXPECT_EQ(out,
            "[Rating Trigger] Trigger registered.\n"
            "[Rating Trigger] Trigger skipped! Conditions not met.\n"
            "[Rating Trigger] Callback triggered!\n"
            "[Rating Trigger] Delaying trigger callback!\n"
            "[Rating Trigger] Trigger skipped! Conditions not met.\n"
            "[Rating Trigger] Callback triggered!\n"
            "[Rating Trigger] Delaying trigger callback!\n"
            "[Rating Trigger] Trigger removed.\n");
}

TEST_F(TriggerTest, SlidersOfBothKindsCountTogether) {
  auto trigger = std::make_shared<MinimumSlidersSlidTrigger>(services);
  auto& recorder = EventsRecorder::instance();
  EXPECT_FALSE(QCoro::waitFor(trigger->shouldTrigger()));  // 0 never fires
  // Five of one kind and two of the other make 7, which is not enough; one more makes 8 and the
  // trigger is ready.
  for (int i = 0; i < 5; ++i) recorder.recordEvent("event_slider_slid");
  for (int i = 0; i < 2; ++i) recorder.recordEvent("event_other_slider_slid");
  EXPECT_FALSE(QCoro::waitFor(trigger->shouldTrigger()));
  recorder.recordEvent("event_other_slider_slid");
  EXPECT_TRUE(QCoro::waitFor(trigger->shouldTrigger()));
}

class RatingTest : public TriggerTest {
 protected:
  void SetUp() override {
    TriggerTest::SetUp();
    // Closes a storage that may still be open before starting one over this fixture's preferences.
    TazelStorage::close();
    TazelStorage::init(std::make_shared<SharedPreferencesBackend>(preferences));
  }
  // Undoes the set-up in reverse: the storage rests on the preferences, so it closes before the
  // base fixture resets the recorder.
  void TearDown() override {
    TazelStorage::close();
    TriggerTest::TearDown();
  }
  // The tests judge by this stored time whether a call got through, since a throttled call leaves
  // it unchanged.
  std::optional<std::int64_t> lastShown() {
    return TazelStorage::instance().getInt("last_rating_dialog_shown");
  }
};

TEST_F(RatingTest, ThrottlesToOncePerFifteenDays) {
  constexpr std::int64_t fifteenDays = 15LL * 24 * 3600 * 1000;
  const std::int64_t first = clock.nowMillis();
  QCoro::waitFor(services->showInAppRatingDialog());
  EXPECT_EQ(lastShown(), first);

  // One second short of 1,296,000,000 ms the call is throttled. The next second reaches the period
  // exactly and is enough, so the limit is inclusive.
  clock.advance(std::chrono::milliseconds(fifteenDays - 1000));
  QCoro::waitFor(services->showInAppRatingDialog());
  EXPECT_EQ(lastShown(), first);

  clock.advance(1000ms);
  QCoro::waitFor(services->showInAppRatingDialog());
  EXPECT_EQ(lastShown(), first + fifteenDays);
}

TEST(RatingWithoutStorage, FailsWithTheStoragesError) {
  // Makes sure no storage is open, whatever ran before. The call below is not awaited, so the
  // error has to leave the call itself.
  TazelStorage::close();
  EXPECT_ANY_THROW(showInAppRatingDialog());
}

}  // namespace
}  // namespace meridale
