/*
 * Walks a DemoTour through its steps mine, city and clock and checks what it stores, posts and
 * draws on the way. Each test builds a Fixture whose services append to one shared log, so a
 * single comparison covers both which calls happened and in what order. The pending flag lives in
 * the fixture's in-memory box, where the tests read it directly. The random draw is replaced by a
 * function that records its bound and answers 0, which makes the cast repeatable.
 */
#include <gtest/gtest.h>

#include <QFuture>
#include <QPromise>
#include <QTimer>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <account/demo_tour.h>
#include <box_store/box_store.h>
#include <core/location/timezone_model.h>
#include <date/date.h>
#include <records_testing/fake_clock.h>
#include <tazel_logger_testing/log_recorder.h>
#include <test_support/run_task.h>

namespace meridale {
namespace {

using namespace std::chrono_literals;
using namespace date::literals;

// The id and owner are the same for each zone, and so are the coordinates: two users built here
// differ only in their zone.
Entity userIn(const std::string& zone) {
  Privacy privacy;
  privacy.owner = "u1";
  Entity::Fields fields;
  fields.id = "u1";
  fields.name = "Ada";
  fields.userLocation = std::make_shared<const TimezoneModel>(zone, 35.7, 139.7);
  return Entity(std::move(privacy), std::move(fields));
}

// The tour's services over an in-memory box, recording what it posts and retires.
struct Fixture {
  // Members are initialised in declaration order, so `boxes` has to stay above `general`, which
  // refers to a box opened from it.
  std::unique_ptr<BoxStore> boxes = BoxStore::inMemory();
  Box& general = boxes->openBox("general");
  std::vector<std::string> log;
  std::vector<int> bounds;
  // The date is fixed because offsets move with daylight saving: Sydney is at UTC+10 in July but
  // at UTC+11 in January, which would alter the hour differences the cast is chosen by.
  FakeClock clock{std::chrono::time_point_cast<std::chrono::milliseconds>(
      date::sys_days(2026_y / date::July / 15) + 12h)};
  // Already finished by default, so finish() has nothing to wait for. The service reads this
  // member when it is called, so a test can put in a pending future beforehand.
  QFuture<void> signs = QtFuture::makeReadyFuture();
  bool markThrows = false;

  // The callbacks capture `this`, so the fixture must outlive the tour and stay in place; the
  // tests declare it first. `zone` is copied because the reference may be bound to the temporary
  // default argument.
  DemoTour::Services services(const std::string& zone = "Asia/Tokyo") {
    DemoTour::Services s;
    s.user = [zone] { return std::optional<Entity>(userIn(zone)); };
    s.general = [this] { return &general; };
    s.signsInitialized = [this] {
      log.push_back("signs loaded?");
      return signs;
    };
    // The throw comes before the push, so a failing call leaves no log entry. The "(pending)"
    // suffix shows whether the flag was still set at the moment of the call.
    s.markSignAsShown = [this](const std::string& id) {
      if (markThrows) throw std::runtime_error("no record");
      log.push_back("shown " + id + (isOnboardingDemoPending(general) ? " (pending)" : ""));
    };
    s.logScreenView = [this](const std::string& c, const std::string& n) {
      log.push_back("screen " + c + " " + n);
    };
    s.logEvent = [this](const std::string& name) { log.push_back("event " + name); };
    s.draw = [this](int max) {
      bounds.push_back(max);
      return 0;
    };
    s.clock = &clock;
    return s;
  }
};

std::string cityOf(const Entity& entity) {
  return entity.userLocation()->name();
}

TEST(DemoTourTest, StepsAdvanceOnlyOnTheirOwnEvent) {
  Fixture f;
  DemoTour tour(f.services());
  struct Event {
    const char* what;
    DemoStep after;
  };
  // The clock's picker before its step, the own slider again and the picker in the city step
  // complete nothing; the picker closes the demo in its own step, with or without a time.
  const std::vector<Event> events = {
      {"clock", DemoStep::mine}, {"mine", DemoStep::city},  {"mine", DemoStep::city},
      {"clock", DemoStep::city}, {"city", DemoStep::clock}, {"mine", DemoStep::clock},
      {"city", DemoStep::clock}, {"clock", DemoStep::done}, {"clock", DemoStep::done},
  };
  // The index tells repeated events apart in a failure message: "mine" alone occurs at 1, 2 and 5.
  int index = 0;
  for (const Event& event : events) {
    const std::string what = event.what;
    if (what == "mine") tour.mineSlid();
    if (what == "city") tour.citySlid();
    if (what == "clock") tour.selfClockPickerDismissed();
    EXPECT_EQ(toString(tour.step()), toString(event.after)) << "event " << index << ": " << what;
    ++index;
  }
}

TEST(DemoTourTest, StartPostsTheScreenViewAndSetsThePendingFlag) {
  Fixture f;
  DemoTour tour(f.services());
  EXPECT_FALSE(isOnboardingDemoPending(f.general));
  tour.start();
  EXPECT_TRUE(isOnboardingDemoPending(f.general));
  EXPECT_EQ(f.log, std::vector<std::string>{"screen DemoPage Demo"});
}

TEST(DemoTourTest, PendingFlagReadsTrueOnlyForAStoredTrue) {
  Fixture f;
  EXPECT_FALSE(isOnboardingDemoPending(f.general));
  // Neither the text "true" nor the number 1 counts as set: the reader wants a stored boolean, not
  // something that converts to one.
  f.general.put("onboarding_demo_pending", "true");
  EXPECT_FALSE(isOnboardingDemoPending(f.general));
  f.general.put("onboarding_demo_pending", 1);
  EXPECT_FALSE(isOnboardingDemoPending(f.general));
  markOnboardingDemoPending(f.general);
  EXPECT_TRUE(isOnboardingDemoPending(f.general));
  clearOnboardingDemoPending(f.general);
  EXPECT_FALSE(isOnboardingDemoPending(f.general));
}

TEST(DemoTourTest, FinishBeforeTheLastStepDoesNothing) {
  Fixture f;
  DemoTour tour(f.services());
  tour.start();
  tour.mineSlid();
  tour.citySlid();
  // Two of the three steps are done, so the tour stands at the clock step: finish() answers false,
  // the flag stays set and nothing is added to the log.
  EXPECT_FALSE(testing::runTask(tour.finish()));
  EXPECT_TRUE(isOnboardingDemoPending(f.general));
  EXPECT_EQ(f.log, std::vector<std::string>{"screen DemoPage Demo"});
}

TEST(DemoTourTest, FinishClearsTheFlagBeforeWaitingAndThenRetiresTheSliderSign) {
  Fixture f;
  // Started but not finished, this promise gives a future that stays pending and holds finish() at
  // its wait for the signs.
  QPromise<void> loading;
  loading.start();
  f.signs = loading.future();
  DemoTour tour(f.services());
  tour.start();
  tour.mineSlid();
  tour.citySlid();
  tour.selfClockPickerDismissed();
  // The record's load ends a moment later: until then the flag already reads false.
  bool pendingWhileLoading = true;
  // `pendingWhileLoading` starts out true, so the check below also fails if this callback never
  // runs. The flag is sampled before loading.finish(), which lets the tour continue.
  QTimer::singleShot(10, [&] {
    pendingWhileLoading = isOnboardingDemoPending(f.general);
    loading.finish();
  });
  EXPECT_TRUE(testing::runTask(tour.finish()));
  EXPECT_FALSE(pendingWhileLoading);
  // "shown slider" without "(pending)" confirms once more that the flag was cleared before the
  // sign was retired.
  EXPECT_EQ(f.log,
            (std::vector<std::string>{"screen DemoPage Demo", "event onboarding_demo_completed",
                                      "signs loaded?", "shown slider"}));
}

TEST(DemoTourTest, AFailedSignRecordIsLoggedAndTheDemoStillFinishes) {
  auto recorder = testing::LogRecorder::install();
  Fixture f;
  f.markThrows = true;
  DemoTour tour(f.services());
  tour.mineSlid();
  tour.citySlid();
  tour.selfClockPickerDismissed();
  EXPECT_TRUE(testing::runTask(tour.finish()));
  EXPECT_FALSE(isOnboardingDemoPending(f.general));
  EXPECT_EQ(recorder->messages(LogLevel::error),
            std::vector<std::string>{"Failed to retire the slider signpost."});
}

TEST(DemoTourTest, TheCastIsDrawnOnceFromTheUsersOffsetAndAgainOnReroll) {
  Fixture f;
  DemoTour tour(f.services("Asia/Tokyo"));
  // Tokyo (UTC+9): nobody is 7 h ahead, so Sydney without a draw; the place is drawn from the
  // eight cities at least 3 h behind.
  const std::string person = cityOf(tour.cast().person);
  EXPECT_EQ(person, "Sydney");
  EXPECT_EQ(cityOf(tour.cast().place), "Honolulu");
  EXPECT_EQ(f.bounds, (std::vector<int>{5, 8}));
  // A second cast() gives the same person and adds no bound, so the cast is kept between calls.
  EXPECT_EQ(cityOf(tour.cast().person), person);
  EXPECT_EQ(f.bounds.size(), 2u);

  tour.mineSlid();
  tour.citySlid();
  tour.reroll();
  EXPECT_EQ(toString(tour.step()), "DemoStep.mine");
  // No cast() call comes between the reroll and this check, so the new draws don't wait for the
  // cast to be read. The same two bounds return because user and clock are unchanged.
  EXPECT_EQ(f.bounds, (std::vector<int>{5, 8, 5, 8}));
}

}  // namespace
}  // namespace meridale
