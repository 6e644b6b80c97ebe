#include <gtest/gtest.h>

#include <QCoroTask>
#include <QDir>
#include <QTemporaryDir>

#include <fstream>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <box_store/box.h>
#include <box_store/box_store.h>
#include <core/time/world_map.h>
#include <core/time/zone_rules_watcher.h>
#include <records_testing/fake_clock.h>
#include <services_testing/fake_cloud_documents.h>
#include <tazel_logger_testing/log_recorder.h>
#include <tazel_storage/preferences_store.h>
#include <tazel_storage/shared_preferences_backend.h>
#include <tazel_storage/tazel_storage.h>
#include <test_support/event_loop.h>
#include <test_support/run_task.h>
#include <tzdata/zone_database.h>

#include "reminders/reminders_service.h"

namespace meridale {
namespace {

using namespace std::chrono_literals;
using testing::drainEvents;
using testing::LogRecorder;
using testing::runTaskFor;
using testing::waitUntil;

constexpr std::int64_t kNow = 1'800'000'000'000;  // 2027-01-15T08:00:00Z

// A session that a test drives by hand. It starts signed in as u1, so a test that needs a
// signed-out start clears the user before the service's init.
class FakeAuth final : public AuthSession {
 public:
  std::optional<SessionUser> user = SessionUser{"u1", false};
  std::vector<std::shared_ptr<StateListener>> listeners;
  std::optional<SessionUser> currentUser() const override { return user; }
  // Each listener is held by shared pointer so that cancelling can find exactly that registration
  // by address. The cancel function captures this fake, so it has to run while the fake is alive.
  // Registering does not call the listener; only become does.
  cloud::CloudSubscription authStateChanges(StateListener listener) override {
    auto held = std::make_shared<StateListener>(std::move(listener));
    listeners.push_back(held);
    return cloud::CloudSubscription([this, held] { std::erase(listeners, held); });
  }
  // Signs in (a uid) or out (none) and tells the listeners, as the service does.
  void become(std::optional<std::string> uid) {
    user = uid ? std::optional<SessionUser>(SessionUser{*uid, false}) : std::nullopt;
    // Loops over a copy, because a listener may subscribe or cancel while it runs, and that would
    // change the vector under the loop. The user is set first, so a listener that asks currentUser
    // sees the new state.
    const auto current = listeners;
    for (const auto& listener : current) (*listener)(user);
  }
  QCoro::Task<std::optional<SessionUser>> signInAnonymously() override { co_return user; }
};

// The notification service, in memory; `down` makes every call fail as a missing bus does.
class FakeNotifications final : public DesktopNotifications {
 public:
  bool down = false;
  std::vector<DesktopNotification> shown;
  ActivatedListener activated;

  // Throws before storing the listener, so after a failed connect there is nothing for a test to
  // activate. The closed listener is ignored.
  void connect(ActivatedListener onActivated, ClosedListener) override {
    if (down) throw NotificationError("no bus");
    activated = std::move(onActivated);
  }
  bool isAvailable() override { return !down; }
  // The id is the new length of the list, so the first notification gets 1 and the second 2. A
  // test can therefore name a notification by its position in shown.
  QCoro::Task<quint32> show(DesktopNotification notification) override {
    shown.push_back(std::move(notification));
    co_return static_cast<quint32>(shown.size());
  }
  QCoro::Task<void> close(quint32) override { co_return; }
};

// Target and fire time are the same, as for a reminder without lead time. The remaining fields are
// fixed or derived from the id, so two calls with the same arguments give the same content, which
// the test of unchanged snapshots needs.
Reminder makeReminder(const std::string& id, std::int64_t fireAtMs, const std::string& user = "u1",
                      ReminderStatus status = ReminderStatus::pending) {
  Reminder::Fields fields;
  fields.id = id;
  fields.userId = user;
  fields.title = "Reminder " + id;
  fields.targetAtMs = fireAtMs;
  fields.fireAtMs = fireAtMs;
  fields.displayTimeZone = "Europe/Lisbon";
  fields.status = status;
  fields.createdAtMs = 1;
  return Reminder(std::move(fields));
}

// Holds the fakes and what the service reports back through its callbacks. GoogleTest makes a new
// fixture for each test, but TazelStorage is shared by the process and has to be closed and opened
// around each one.
class RemindersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Closes whatever storage is still open before putting an empty in-memory store in its place.
    // This comes before makeService, as the service is built last, on top of storage and queue.
    TazelStorage::close();
    TazelStorage::init(std::make_shared<SharedPreferencesBackend>(PreferencesStore::inMemory()));
    boxes = BoxStore::inMemory();
    queue = &boxes->openBox(LocalNotificationScheduler::kQueueBox);
    // Counts change signals of the queue box, so that a test can tell a reconcile that wrote
    // nothing from one that wrote the same entries again.
    QObject::connect(queue, &Box::changed, [this](const QString&) { ++queueWrites; });
    makeService();
  }
  // Takes things down in reverse order of use: the service holds a share of the scheduler, so it
  // goes first, and storage closes once both are released here.
  void TearDown() override {
    service.reset();
    scheduler.reset();
    TazelStorage::close();
  }

  // Scheduler and service share one clock, and both take the fixture's fakes, so a test can steer
  // them from outside. The callbacks capture the fixture, so the service must not call them after
  // the fixture is gone.
  void makeService() {
    LocalNotificationScheduler::Dependencies sdeps;
    sdeps.notifications = notifications;
    sdeps.queue = queue;
    sdeps.timer = std::make_shared<ManualWakeTimer>(clock);
    sdeps.clock = &clock;
    scheduler = std::make_shared<LocalNotificationScheduler>(std::move(sdeps));
    RemindersService::Dependencies deps;
    deps.db = cloud;
    deps.auth = auth;
    deps.scheduler = scheduler;
    deps.timers = timers;
    deps.clock = &clock;
    // Returning false stands for having no view to show the reminder in; the service then keeps
    // the tap pending until presentPendingTap is called.
    deps.presentDetails = [this](const Reminder& r) {
      if (!canPresent) return false;
      presented.push_back(r);
      return true;
    };
    deps.onRefused = [this](const Reminder& r) { refused.push_back(r); };
    deps.reconcileOnResume = false;
    service = std::make_shared<RemindersService>(std::move(deps));
  }

  std::set<std::string> queuedIds() { return runTaskFor(scheduler->pendingReminderIds(), 5s); }
  // Reads the reminder back out of the queued payload, so a match also shows that it survived
  // encoding. Entries whose payload does not decode are skipped, and no match gives nullopt.
  std::optional<Reminder> queued(const std::string& id) {
    const auto entries = runTaskFor(scheduler->pending(), 5s);
    for (const auto& entry : entries) {
      auto reminder = LocalNotificationScheduler::decodePayload(entry.payload);
      if (reminder && reminder->id() == id) return reminder;
    }
    return std::nullopt;
  }
  void setServerReminders(const std::vector<Reminder>& list) {
    std::vector<std::pair<std::string, Json>> docs;
    for (const auto& r : list) docs.emplace_back("reminders/" + r.id(), r.toJson());
    cloud->setServerDocuments(docs);
  }
  // Looks into the stored container directly instead of asking the service, so it can tell a
  // reminder gone from the list from one also gone from storage.
  bool cached(const std::string& id) {
    return TazelStorage::instance()
        .jsonContainer<Reminder>(
            "reminders", [](Json json) { return Reminder::fromJson(json); },
            [](const Reminder& r) { return r.id(); }, [](const Reminder& r) { return r.toJson(); })
        ->containsKey(id);
  }
  // The milliseconds fix the instant; the zone only says at which place it is meant and does not
  // shift it.
  ZonedTime at(std::int64_t ms, const char* zone = "UTC") {
    return {TimePoint{std::chrono::milliseconds(ms)}, WorldMap::getLocation(zone)};
  }

  FakeClock clock = FakeClock::atMillis(kNow);
  std::shared_ptr<cloud::FakeCloudDocuments> cloud = std::make_shared<cloud::FakeCloudDocuments>();
  std::shared_ptr<FakeAuth> auth = std::make_shared<FakeAuth>();
  std::shared_ptr<FakeNotifications> notifications = std::make_shared<FakeNotifications>();
  std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
  // Owns the box that queue points to, so it has to live as long as the scheduler. Being declared
  // earlier, it is destroyed after the scheduler and the service.
  std::unique_ptr<BoxStore> boxes;
  Box* queue = nullptr;
  int queueWrites = 0;
  std::shared_ptr<LocalNotificationScheduler> scheduler;
  std::shared_ptr<RemindersService> service;
  bool canPresent = true;
  std::vector<Reminder> presented;
  std::vector<Reminder> refused;
};

TEST_F(RemindersTest, CreateComputesTheFireTimeAndQueuesTheNotification) {
  struct Case {
    ReminderLeadTime lead;
    std::string note;
    std::int64_t fireAt;
    std::optional<std::string> storedNote;
  };
  const std::int64_t target = kNow + 2 * 3600'000;  // 10:00 UTC
  // With the target at 10:00 UTC, a lead of fifteen minutes fires at 09:45 and an exact one at
  // 10:00. A note of nothing but spaces is stored as no note.
  const Case cases[] = {
      {ReminderLeadTime::fifteenMinutes, "bring tea", target - 15 * 60'000, "bring tea"},
      {ReminderLeadTime::exact, "   ", target, std::nullopt},
  };
  cloud->autoAck = true;
  runTaskFor(service->init(), 5s);
  for (const Case& c : cases) {
    const auto created = runTaskFor(
        service->createReminder("Call", at(target), c.lead, "Asia/Tokyo", true, c.note), 5s);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->fireAtMs(), c.fireAt);
    EXPECT_EQ(created->targetAtMs(), target);
    EXPECT_EQ(created->note(), c.storedNote);
    EXPECT_EQ(created->leadMinutes(), c.lead.minutes());
    EXPECT_EQ(created->userId(), "u1");
    EXPECT_EQ(queued(created->id()), created);
    EXPECT_TRUE(cloud->serverDocument("reminders/" + created->id()));
  }
  EXPECT_EQ(service->reminders().size(), 2u);
  // Sorted by fire time.
  EXPECT_LT(service->reminders()[0].fireAtMs(), service->reminders()[1].fireAtMs());
}

// Each case starts a create, checks that it is still waiting, then gives one kind of answer.
// Silence keeps the reminder once the wait runs out, while a refusal removes it from list, queue
// and cache and reports it once, even when create has already returned it.
TEST_F(RemindersTest, CreateWaitsForTheCloudAndARefusalTakesTheReminderOut) {
  enum class Answer { ack, none, refuseNow, refuseLater };
  struct Case {
    const char* name;
    Answer answer;
    bool returned;
    bool kept;
  };
  const Case cases[] = {
      {"acknowledged", Answer::ack, true, true},
      {"offline: still queued", Answer::none, true, true},
      {"refused at once", Answer::refuseNow, false, false},
      {"refused after the wait", Answer::refuseLater, true, false},
  };
  runTaskFor(service->init(), 5s);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    refused.clear();
    // The outer optional is empty until the coroutine stores something; the inner one is what
    // createReminder returned, empty when the reminder was refused.
    std::optional<std::optional<Reminder>> result;
    bool done = false;
    // The lambda captures nothing and takes everything as parameters, because the closure is gone
    // after this statement while the coroutine is still suspended. Parameters live in the
    // coroutine's own frame, captures would not. The two pointers refer to locals of this pass, so
    // the coroutine has to finish within it.
    auto wrapper = [](std::shared_ptr<RemindersService> s, ZonedTime target,
                      std::optional<std::optional<Reminder>>* result,
                      bool* done) -> QCoro::Task<void> {
      *result =
          co_await s->createReminder("Call", target, ReminderLeadTime::exact, "UTC", true, "");
      *done = true;
    }(service, at(kNow + 3600'000), &result, &done);
    drainEvents();
    EXPECT_FALSE(done);  // waiting for the answer
    // Number and path are noted while the write is still open, since a late refusal must name this
    // same write and the id is not otherwise known when create returns nothing.
    const int write = cloud->pending().back().number;
    const std::string id = cloud->pending().back().path.substr(std::string("reminders/").size());
    if (c.answer == Answer::ack) cloud->ackAll();
    if (c.answer == Answer::refuseNow) cloud->refuse(write);
    // Runs out the wait by hand, so these two cases take no real time.
    if (c.answer == Answer::none || c.answer == Answer::refuseLater) {
      timers->advance(RemindersService::kCreateWait);
    }
    ASSERT_TRUE(waitUntil([&] { return done; }, 5s));
    if (c.answer == Answer::refuseLater) {
      cloud->refuse(write);
      drainEvents();
    }
    EXPECT_EQ(result->has_value(), c.returned);
    const bool inList = std::any_of(service->reminders().begin(), service->reminders().end(),
                                    [&](const Reminder& r) { return r.id() == id; });
    EXPECT_EQ(inList, c.kept);
    EXPECT_EQ(refused.size(), c.kept ? 0u : 1u);
    EXPECT_EQ(queued(id).has_value(), c.kept);
    EXPECT_EQ(cached(id), c.kept);
    if (!c.kept) {
      EXPECT_EQ(refused.front().id(), id);
    }
    // Answers the write that the offline case leaves open, so that it does not carry over into the
    // next pass.
    cloud->ackAll();
    drainEvents();
  }
}

TEST_F(RemindersTest, TheListFollowsEverySignInSignOutAndChangeOfUser) {
  setServerReminders({makeReminder("a1", kNow + 60'000, "u1"),
                      makeReminder("b1", kNow + 120'000, "u2"),
                      makeReminder("b2", kNow + 180'000, "u2")});
  const auto ids = [this] {
    std::set<std::string> listed;
    for (const auto& r : service->reminders()) listed.insert(r.id());
    return listed;
  };
  // Started signed out, as after a sign-out or on a first run: nothing is followed.
  auth->user.reset();
  runTaskFor(service->init(), 5s);
  drainEvents();
  EXPECT_TRUE(service->reminders().empty());
  EXPECT_EQ(cloud->activeListenerCount(), 0);

  // Signing in brings that user's reminders, listed, cached and queued.
  auth->become("u1");
  ASSERT_TRUE(waitUntil([&] { return queuedIds() == std::set<std::string>{"a1"}; }, 5s));
  EXPECT_EQ(ids(), std::set<std::string>{"a1"});
  EXPECT_TRUE(cached("a1"));
  // Told again of the same user: nothing changes.
  auth->become("u1");
  drainEvents();
  EXPECT_EQ(cloud->activeListenerCount(), 1);

  // Another user: the first one's reminders leave the list, the cache and the queue.
  auth->become("u2");
  // The queue is the thing waited for, since it is filled asynchronously after the list changes.
  // The listener count below stays at one, which shows that the first user's listener was dropped
  // and not merely joined by a second.
  ASSERT_TRUE(waitUntil([&] { return queuedIds() == std::set<std::string>{"b1", "b2"}; }, 5s));
  EXPECT_EQ(ids(), (std::set<std::string>{"b1", "b2"}));
  EXPECT_FALSE(cached("a1"));
  EXPECT_EQ(cloud->activeListenerCount(), 1);
  // A new reminder of the followed user in the cloud arrives from the listener.
  setServerReminders({makeReminder("b3", kNow + 240'000, "u2")});
  ASSERT_TRUE(waitUntil([&] { return ids().contains("b3"); }, 5s));

  // Signed out: nothing listed, nothing queued, nothing followed.
  auth->become(std::nullopt);
  ASSERT_TRUE(waitUntil([&] { return queuedIds().empty(); }, 5s));
  EXPECT_TRUE(service->reminders().empty());
  EXPECT_EQ(cloud->activeListenerCount(), 0);
}

TEST_F(RemindersTest, ReconcileQueuesTheSoonestSixtyAndChangesOnlyWhatDiffers) {
  // r0 fires one minute from now and r60 sixty-one minutes from now, so there is one upcoming
  // reminder more than the limit of sixty.
  std::vector<Reminder> list;
  for (int i = 0; i < 61; ++i)
    list.push_back(makeReminder("r" + std::to_string(i), kNow + (i + 1) * 60'000));
  // These three would sort ahead of r59. If reconcile counted any of them, r59 would lose its
  // place, so finding r59 in the queue shows that past, due and cancelled reminders are left out
  // before the limit applies.
  list.push_back(makeReminder("past", kNow - 1));
  list.push_back(makeReminder("now", kNow));
  list.push_back(makeReminder("cancelled", kNow + 60'000, "u1", ReminderStatus::cancelled));
  setServerReminders(list);
  runTaskFor(service->init(), 5s);
  ASSERT_TRUE(waitUntil([&] { return queuedIds().size() == 60; }, 5s));
  // Lets work that is still under way finish, so that no late write falls into the count that
  // starts at zero below.
  drainEvents();
  auto ids = queuedIds();
  EXPECT_TRUE(ids.contains("r0"));
  EXPECT_TRUE(ids.contains("r59"));
  EXPECT_FALSE(ids.contains("r60"));

  // Nothing differs: nothing is written.
  queueWrites = 0;
  runTaskFor(service->reconcile(), 5s);
  EXPECT_EQ(queueWrites, 0);

  // One reminder edited on another device: only its entry is written again.
  Reminder edited = list[5].copyWith({.title = "New title",
                                      .targetAtMs = list[5].targetAtMs(),
                                      .fireAtMs = list[5].fireAtMs(),
                                      .displayTimeZone = list[5].displayTimeZone(),
                                      .cloudEnabled = true});
  // The edit keeps the fire time, so reconcile has to compare more than id and time to notice it.
  list[5] = edited;
  setServerReminders(list);
  ASSERT_TRUE(waitUntil([&] { return queued("r5") == edited; }, 5s));
  EXPECT_LE(queueWrites, 2);  // the cancel and the new entry
  EXPECT_EQ(queuedIds().size(), 60u);
}

TEST_F(RemindersTest, ReconcileTakesOutEveryEntryThatIsNotAnUpcomingReminderOfTheUser) {
  // Left in the queue by an earlier run: another account's, one since cancelled, and an
  // unreadable entry.
  runTaskFor(scheduler->schedule(makeReminder("theirs", kNow + 60'000, "u2")), 5s);
  runTaskFor(scheduler->schedule(makeReminder("gone", kNow + 60'000)), 5s);
  // Goes straight into the box because schedule accepts only a real reminder. The empty payload
  // object holds none, so the entry has to be found and removed without a reminder id.
  queue->put("12345", Json{{"notificationId", 12345},
                           {"fireAtMs", kNow + 60'000},
                           {"title", "?"},
                           {"body", nullptr},
                           {"payload", "{}"}});
  setServerReminders({makeReminder("mine", kNow + 120'000)});
  runTaskFor(service->init(), 5s);
  ASSERT_TRUE(waitUntil([&] { return queuedIds() == std::set<std::string>{"mine"}; }, 5s));
  drainEvents();
  // Counts raw entries, since an entry without a readable reminder might not show up among the
  // ids.
  EXPECT_EQ(runTaskFor(scheduler->pending(), 5s).size(), 1u);
}

TEST_F(RemindersTest, ANotificationLayerFailureNeitherBlocksStartNorSignOut) {
  notifications->down = true;
  // The recorder has to be in place before init, as both expected errors are logged during it.
  // That init returns at all shows that the failure was caught and logged, not passed on.
  auto log = LogRecorder::install();
  runTaskFor(service->init(), 5s);
  const auto errors = log->messages(LogLevel::error);
  EXPECT_NE(std::find(errors.begin(), errors.end(), "Failed to initialise reminder scheduler"),
            errors.end());
  EXPECT_NE(std::find(errors.begin(), errors.end(), "Failed to reconcile reminders"), errors.end());
  runTaskFor(service->clearAll(), 5s);
  EXPECT_TRUE(service->reminders().empty());
}

TEST_F(RemindersTest, SignOutTakesOutEveryQueuedNotificationWhoseverItIs) {
  runTaskFor(scheduler->schedule(makeReminder("theirs", kNow + 60'000, "u2")), 5s);
  setServerReminders({makeReminder("mine", kNow + 120'000)});
  runTaskFor(service->init(), 5s);
  // Waits until the list is filled, so that clearAll has something to clear.
  ASSERT_TRUE(waitUntil([&] { return service->reminders().size() == 1; }, 5s));
  runTaskFor(service->clearAll(), 5s);
  EXPECT_TRUE(queuedIds().empty());
  EXPECT_TRUE(service->reminders().empty());
}

TEST_F(RemindersTest, TapsOpenTheSignedInUsersReminderOnceAViewCanShowIt) {
  runTaskFor(service->init(), 5s);
  const Reminder mine = makeReminder("mine", kNow + 1000);
  const Reminder theirs = makeReminder("theirs", kNow + 1000, "u2");
  runTaskFor(scheduler->schedule(mine), 5s);
  runTaskFor(scheduler->schedule(theirs), 5s);
  // Brings the clock exactly to the fire time, at which both reminders count as due.
  clock.advance(1000ms);
  runTaskFor(scheduler->deliverDue(), 5s);
  ASSERT_EQ(notifications->shown.size(), 2u);

  canPresent = false;
  // Ids 1 and 2 are the two notifications shown above. Both are tapped, so the outcome does not
  // depend on which was shown first: the other user's tap is neither kept nor allowed to replace
  // the pending one.
  for (quint32 id : {1u, 2u}) notifications->activated(id);
  ASSERT_TRUE(service->pendingTap());
  EXPECT_EQ(service->pendingTap()->id(), "mine");
  EXPECT_TRUE(presented.empty());
  canPresent = true;
  service->presentPendingTap();
  ASSERT_EQ(presented.size(), 1u);
  EXPECT_EQ(presented.front().id(), "mine");
  EXPECT_FALSE(service->pendingTap());
}

TEST_F(RemindersTest, SnapshotsPublishOnlyChangesAndAnEmptyOneClearsEverything) {
  setServerReminders({makeReminder("a", kNow + 60'000)});
  runTaskFor(service->init(), 5s);
  ASSERT_TRUE(waitUntil([&] { return service->reminders().size() == 1; }, 5s));
  const int revision = service->revision();
  // Sends the same content again. The revision must stay as it is, so that watchers are not told
  // of a change that did not happen.
  setServerReminders({makeReminder("a", kNow + 60'000)});
  drainEvents();
  EXPECT_EQ(service->revision(), revision);

  // Removing the only document leaves an empty result, which has to be taken as having no
  // reminders and not as missing data, so list, queue and cache are all emptied.
  cloud->removeServerDocument("reminders/a");
  ASSERT_TRUE(waitUntil([&] { return service->reminders().empty(); }, 5s));
  drainEvents();
  EXPECT_TRUE(queuedIds().empty());
  EXPECT_FALSE(cached("a"));
}

TEST(NextOccurrenceTest, KeepsTheWallTimeAtItsPlace) {
  // 2027-03-27 09:00 in Berlin (UTC+1); the clocks go forward that night.
  const auto berlin = WorldMap::getLocation("Europe/Berlin");
  const std::int64_t nineAm = 1'806'134'400'000;
  struct Case {
    const char* name;
    std::int64_t now;
    std::int64_t expected;
  };
  // The next day's 09:00 is in summer time, UTC+2, so it is 07:00 UTC where today's is 08:00 UTC:
  // 23 hours on, not 24. A time equal to now counts as past.
  const Case cases[] = {
      {"ahead: itself", nineAm - 1000, nineAm},
      {"a second past: the next day's 09:00, 23 hours on", nineAm + 1000, nineAm + 23 * 3600'000LL},
      {"exactly now: the next day", nineAm, nineAm + 23 * 3600'000LL},
  };
  for (const Case& c : cases) {
    const FakeClock clock = FakeClock::atMillis(c.now);
    const ZonedTime next = RemindersService::nextOccurrence(
        {TimePoint{std::chrono::milliseconds(nineAm)}, berlin}, clock);
    EXPECT_EQ(next.instant.time_since_epoch().count(), c.expected) << c.name;
  }
  // Guards the constant itself: if it were not 09:00 on the 27th in Berlin, the expectations above
  // would mean something else.
  const LocalDateTime local = berlin->localAt(TimePoint{std::chrono::milliseconds(nineAm)});
  EXPECT_EQ(local.hour, 9);
  EXPECT_EQ(local.day, 27);
}

// A reminder is set for a wall time at its place. Newer zone rules installed later (here: a
// system zone folder whose newer release keeps Winnipeg on UTC-4 all year, where the built-in
// 2026f has UTC-5 in January) move its instants, not its wall time.
TEST_F(RemindersTest, AReminderKeepsItsWallTimeWhenItsPlaceGetsNewRules) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // Both files are read before the system folder is set, so they come from the built-in data. The
  // sign in Etc names is reversed, so Etc/GMT+4 is four hours behind UTC.
  const std::string builtIn = *ZoneDatabase::zoneFile("America/Winnipeg");
  const std::string minusFour = *ZoneDatabase::zoneFile("Etc/GMT+4");
  // Writes a zone file and a version line, replacing those of an earlier call. Each stream is a
  // temporary that closes at the end of its statement, so the files are complete when install
  // returns.
  auto install = [&](const char* release, const std::string& file) {
    QDir().mkpath(folder.filePath("America"));
    std::ofstream(folder.filePath("America/Winnipeg").toStdString(), std::ios::binary) << file;
    std::ofstream(folder.filePath("tzdata.zi").toStdString())
        << "# version " << release << "\nZ America/Winnipeg -6:28:36 - LMT 1887 Jul 16\n";
  };
  // The first release carries the built-in Winnipeg rules, so the test starts from UTC-5 whichever
  // source is used.
  install("2001a", builtIn);
  ZoneDatabase::setSystemFolder(folder.path().toStdString());
  WorldMap::followRules();
  // The zone source is shared by the process, so it is put back even when a failed ASSERT leaves
  // the test early. Declared after folder, this runs before the folder is deleted.
  struct Restore {
    ~Restore() {
      ZoneDatabase::setSystemFolder(std::nullopt);
      WorldMap::followRules();
    }
  } restore;

  cloud->autoAck = true;
  runTaskFor(service->init(), 5s);
  const std::int64_t nineInWinnipeg = kNow + 5 * 86'400'000 + 6 * 3'600'000;  // 2027-01-20 14:00Z
  const auto created = runTaskFor(
      service->createReminder("Standup", at(nineInWinnipeg, "America/Winnipeg"),
                              ReminderLeadTime::fifteenMinutes, "America/Winnipeg", true, ""),
      5s);
  ASSERT_TRUE(created);
  // The same instant, but set in UTC, whose rules do not change. It shows that only reminders of
  // the affected place are moved.
  const auto untouched = runTaskFor(
      service->createReminder("Tea", at(nineInWinnipeg), ReminderLeadTime::exact, "UTC", true, ""),
      5s);
  ASSERT_TRUE(untouched);

  install("2099a", minusFour);
  ASSERT_TRUE(ZoneRulesWatcher::shared().check());
  // Nine o'clock was 14:00 UTC at UTC-5 and is 13:00 UTC at UTC-4, so the instant moves one hour
  // earlier. The fire time keeps its fifteen minutes of lead and goes from 13:45 to 12:45 UTC.
  const std::int64_t moved = nineInWinnipeg - 3'600'000;  // 09:00 at UTC-4
  ASSERT_TRUE(waitUntil([&] {
    // Waits for the cloud document, as the moved time has to be written there as well as to the
    // list and queue. A missing field reads as 0, which never equals the expected time.
    const auto doc = cloud->serverDocument("reminders/" + created->id());
    return doc && doc->value("targetAtMs", std::int64_t{0}) == moved;
  }));
  for (const Reminder& r : service->reminders()) {
    if (r.id() == created->id()) {
      EXPECT_EQ(r.targetAtMs(), moved);
      EXPECT_EQ(r.fireAtMs(), moved - 15 * 60'000);
      EXPECT_EQ(r.title(), "Standup");
    } else {
      EXPECT_EQ(r.targetAtMs(), nineInWinnipeg);  // UTC kept its rules
    }
  }
  ASSERT_TRUE(queued(created->id()));
  EXPECT_EQ(queued(created->id())->fireAtMs(), moved - 15 * 60'000);
}

}  // namespace
}  // namespace meridale
