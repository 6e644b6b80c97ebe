/*
 * Runs the reminder scheduler against a fake notification service on a real session bus, so that
 * shows, clicks and closes travel as D-Bus messages. The fixture keeps the queue in a file, and a
 * clock and timer that only move by hand: moveTo sets the time and lets the timer fire, and the
 * test then waits until the server has recorded the call. Clicks go back as signals and come out
 * through listenTaps. openStore has to run before makeScheduler, which takes its queue box from
 * the store. Two tests outside the fixture check the notification ids and the payload format
 * without a bus.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusError>
#include <QTemporaryDir>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <box_store/box_store.h>
#include <records_testing/fake_clock.h>
#include <tazel_logger_testing/log_recorder.h>
#include <test_support/event_loop.h>
#include <test_support/run_task.h>

#include <l10n/locale_lookup.h>

#include "notifications/local_notification_scheduler.h"

namespace meridale {
namespace {

using namespace std::chrono_literals;
using testing::LogRecorder;
using testing::runTaskFor;
using testing::waitUntil;

// The desktop's notification service as far as we use it, on a bus connection of its own.
class FakeNotificationServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  // One recorded Notify call; the replaced id and the timeout are left out.
  struct Shown {
    uint id;
    QString app;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
  };
  std::vector<Shown> shown;
  std::vector<uint> closed;
  // The user clicks each notification at once: the click goes out before the answer.
  bool clickOnShow = false;
  // ... and the click closes it, as most desktops do.
  bool clickCloses = true;

 public Q_SLOTS:
  // The parameter types and their order make up the D-Bus signature by which this slot is found,
  // so changing one would stop calls from matching. The unused ones have to stay.
  uint Notify(const QString& app, uint /*replaces*/, const QString& icon, const QString& summary,
              const QString& body, const QStringList& actions, const QVariantMap& hints,
              int /*timeout*/) {
    // Counted before the push, so ids run 100, 101 and so on. A small id such as 7 can therefore
    // stand for another program's notification.
    const uint id = static_cast<uint>(shown.size()) + 100;
    shown.push_back({id, app, icon, summary, body, actions, hints});
    // Both signals leave before the return value does, so the caller hears of an id that it cannot
    // yet match to a reminder.
    if (clickOnShow) {
      emit ActionInvoked(id, "default");
      if (clickCloses) emit NotificationClosed(id, 2);
    }
    return id;
  }
  void CloseNotification(uint id) { closed.push_back(id); }
  QStringList GetCapabilities() { return {"actions", "body"}; }

 Q_SIGNALS:
  void ActionInvoked(uint id, const QString& actionKey);
  void NotificationClosed(uint id, uint reason);
};

// Target and fire time are the same, and the title is "Call " plus the id, which tests compare
// with the shown summary.
Reminder makeReminder(const std::string& id, std::int64_t fireAtMs,
                      std::optional<std::string> note = std::nullopt,
                      const std::string& user = "u1") {
  Reminder::Fields fields;
  fields.id = id;
  fields.userId = user;
  fields.title = "Call " + id;
  fields.note = std::move(note);
  fields.targetAtMs = fireAtMs;
  fields.fireAtMs = fireAtMs;
  fields.displayTimeZone = "Europe/Lisbon";
  fields.createdAtMs = 1;
  return Reminder(std::move(fields));
}

class SchedulerTest : public ::testing::Test {
 protected:
  static constexpr std::int64_t kStart = 1'800'000'000'000;

  void SetUp() override {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
        << "needs a session bus (run through dbus-run-session)";
    ASSERT_TRUE(dir.isValid());
    // A second connection to the same bus, under a name of its own; TearDown closes it by that
    // name.
    serverBus = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-notifications"));
    // The object is registered before the service name is claimed, so whoever sees the name finds
    // the object already there.
    ASSERT_TRUE(serverBus->registerObject(
        FreedesktopNotifications::kPath, &server,
        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    ASSERT_TRUE(serverBus->registerService(FreedesktopNotifications::kService))
        << serverBus->lastError().message().toStdString();
    openStore();
    makeScheduler();
  }
  void TearDown() override {
    // Goes first, while the service it talks to is still on the bus.
    scheduler.reset();
    serverBus->unregisterService(FreedesktopNotifications::kService);
    serverBus->unregisterObject(FreedesktopNotifications::kPath);
    QDBusConnection::disconnectFromBus("fake-notifications");
  }

  // Closes the old store before opening the same file, so the new one reads what was written to
  // disk. No scheduler may be in use across this call, because its queue pointer came from the old
  // store.
  void openStore() {
    boxes.reset();
    boxes = BoxStore::open(dir.filePath("boxes.sqlite"));
  }
  // Over its own connection to the service unless one is given.
  void makeScheduler(std::shared_ptr<DesktopNotifications> notifications = nullptr,
                     std::optional<AppLocale> language = std::nullopt) {
    // Drops the fixture's hold on the earlier scheduler before the next one is built. The new
    // timer replaces the old one too, so moveTo no longer fires the timer of a scheduler that a
    // test has kept.
    scheduler.reset();
    timer = std::make_shared<ManualWakeTimer>(clock);
    LocalNotificationScheduler::Dependencies deps;
    deps.notifications =
        notifications ? std::move(notifications) : std::make_shared<FreedesktopNotifications>();
    deps.queue = &boxes->openBox(LocalNotificationScheduler::kQueueBox);
    deps.timer = timer;
    deps.clock = &clock;
    // Counts on the fixture, so schedulers made one after another add to the same number.
    deps.raiseWindow = [this] { ++raised; };
    deps.texts = [language] {
      return lookupAppLocalizationsFor(language.value_or(AppLocale("en")));
    };
    scheduler = std::make_shared<LocalNotificationScheduler>(std::move(deps));
  }
  // Clicks the shown notification `id` until its reminder comes back on `taps`: the bus may still
  // be learning who owns the service's name.
  void clickUntilTapped(uint id, const std::vector<Reminder>& taps) {
    for (int i = 0; i < 600 && taps.empty(); ++i) {
      emit server.ActionInvoked(id, "default");
      waitUntil([&] { return !taps.empty(); }, 100ms);
    }
  }
  // Moves the clock to `ms` and lets the timer wake when its aim has come.
  void moveTo(std::int64_t ms) {
    clock.set(TimePoint{std::chrono::milliseconds(ms)});
    timer->fireIfDue();
  }

  // Members are destroyed in reverse order, so the scheduler and timer go before the clock and the
  // boxes that the scheduler points to.
  QTemporaryDir dir;
  FakeNotificationServer server;
  std::unique_ptr<QDBusConnection> serverBus;
  std::unique_ptr<BoxStore> boxes;
  FakeClock clock = FakeClock::atMillis(kStart);
  std::shared_ptr<ManualWakeTimer> timer;
  std::shared_ptr<LocalNotificationScheduler> scheduler;
  int raised = 0;
};

TEST_F(SchedulerTest, ShowsANotificationAtItsFireTimeAndOnlyThen) {
  runTaskFor(scheduler->schedule(makeReminder("r1", kStart + 60'000, "Bring the map")));
  ASSERT_TRUE(timer->aim());
  EXPECT_EQ(timer->aim()->time_since_epoch().count(), kStart + 60'000);
  // One millisecond short of the fire time; the next move lands exactly on it, and that already
  // counts as due.
  moveTo(kStart + 59'999);
  QCoreApplication::processEvents();
  EXPECT_TRUE(server.shown.empty());

  moveTo(kStart + 60'000);
  ASSERT_TRUE(waitUntil([&] { return server.shown.size() == 1; }));
  const auto& shown = server.shown.front();
  EXPECT_EQ(shown.app, "Meridale");
  EXPECT_EQ(shown.summary, "Call r1");
  EXPECT_EQ(shown.body, "Bring the map");
  EXPECT_EQ(shown.actions, (QStringList{"default", "Open"}));
  // Normal urgency: the desktop's do-not-disturb holds it back and it may expire.
  EXPECT_EQ(shown.hints.value("urgency").toInt(), 1);
  EXPECT_EQ(shown.hints.value("desktop-entry").toString(), "dev.corvanel.meridale");
  EXPECT_FALSE(shown.icon.isEmpty());
  // Shown once: the queue is empty and the timer rests.
  EXPECT_TRUE(runTaskFor(scheduler->pending()).empty());
  EXPECT_FALSE(timer->aim());
  // The move to 59'999 woke nothing; only the one at the fire time did.
  EXPECT_EQ(timer->wakes(), 1);
}

TEST_F(SchedulerTest, PendingCarriesPayloadsSoonestFirstAndOneEntryPerReminder) {
  const Reminder later = makeReminder("later", kStart + 120'000);
  const Reminder sooner = makeReminder("sooner", kStart + 60'000);
  runTaskFor(scheduler->schedule(later));
  runTaskFor(scheduler->schedule(sooner));
  runTaskFor(scheduler->schedule(later));
  // A fire time equal to now gets nothing.
  runTaskFor(scheduler->schedule(makeReminder("now", kStart)));
  const auto pending = runTaskFor(scheduler->pending());
  // Four calls leave two entries: "later" was scheduled twice but keeps one, and "now" was dropped
  // because its time is not ahead of the clock.
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(LocalNotificationScheduler::decodePayload(pending[0].payload), sooner);
  EXPECT_EQ(LocalNotificationScheduler::decodePayload(pending[1].payload), later);
  EXPECT_EQ(runTaskFor(scheduler->pendingReminderIds()),
            (std::set<std::string>{"later", "sooner"}));
  EXPECT_EQ(timer->aim()->time_since_epoch().count(), kStart + 60'000);

  // The timer follows the soonest entry left: without "sooner" its aim goes from 60'000 to 120'000
  // ms after the start, and with an empty queue it has none.
  runTaskFor(scheduler->cancel("sooner"));
  EXPECT_EQ(runTaskFor(scheduler->pendingReminderIds()), std::set<std::string>{"later"});
  EXPECT_EQ(timer->aim()->time_since_epoch().count(), kStart + 120'000);
  runTaskFor(scheduler->cancelAll());
  EXPECT_TRUE(runTaskFor(scheduler->pendingReminderIds()).empty());
  EXPECT_FALSE(timer->aim());
}

TEST_F(SchedulerTest, AClickRaisesTheWindowAndHandsOverTheReminder) {
  const Reminder reminder = makeReminder("r1", kStart + 1000, "note");
  std::vector<Reminder> taps;
  auto subscription = scheduler->listenTaps([&](const Reminder& r) { taps.push_back(r); });
  runTaskFor(scheduler->schedule(reminder));
  moveTo(kStart + 1000);
  ASSERT_TRUE(waitUntil([&] { return server.shown.size() == 1; }));

  const uint id = server.shown.front().id;
  clickUntilTapped(id, taps);
  ASSERT_FALSE(taps.empty());
  // clickUntilTapped may have sent several clicks. Those still on their way are let in and the
  // counts reset, so the checks below see only the three signals that follow.
  testing::drainEvents();
  taps.clear();
  raised = 0;
  // Another program's notification, and another action, are not ours; signals keep their order.
  emit server.ActionInvoked(7, "default");
  emit server.ActionInvoked(id, "snooze");
  emit server.ActionInvoked(id, "default");
  ASSERT_TRUE(waitUntil([&] { return !taps.empty(); }));
  testing::drainEvents();
  // The valid click was sent last, so the two before it had been delivered by now; a single tap
  // shows that both were ignored.
  ASSERT_EQ(taps.size(), 1u);
  EXPECT_EQ(taps.front(), reminder);
  EXPECT_EQ(raised, 1);
}

TEST_F(SchedulerTest, AClickHeardBeforeTheAnswerToTheShowStillHandsOverTheReminder) {
  std::vector<Reminder> taps;
  auto subscription = scheduler->listenTaps([&](const Reminder& r) { taps.push_back(r); });
  runTaskFor(scheduler->schedule(makeReminder("r1", kStart + 1000)));
  runTaskFor(scheduler->schedule(makeReminder("r2", kStart + 2000)));
  moveTo(kStart + 1000);
  ASSERT_TRUE(waitUntil([&] { return server.shown.size() == 1; }));
  // An ordinary click first proves that signals get through. The early click below is sent only
  // once, so it could not be repeated if the bus were not ready.
  clickUntilTapped(server.shown.front().id, taps);
  ASSERT_EQ(taps.size(), 1u);

  server.clickOnShow = true;
  moveTo(kStart + 2000);
  ASSERT_TRUE(waitUntil([&] { return taps.size() == 2; })) << "the early click was lost";
  EXPECT_EQ(taps.back().id(), "r2");
  EXPECT_EQ(raised, 2);

  // Where the early click leaves the notification on screen, a later click counts too.
  server.clickCloses = false;
  runTaskFor(scheduler->schedule(makeReminder("r3", kStart + 3000)));
  moveTo(kStart + 3000);
  ASSERT_TRUE(waitUntil([&] { return taps.size() == 3; })) << "the early click was lost";
  // `clickOnShow` is still on, so "r3" brought the third tap by itself. Its notification was never
  // reported closed, so this click on the same id has to give the fourth.
  emit server.ActionInvoked(server.shown.back().id, "default");
  ASSERT_TRUE(waitUntil([&] { return taps.size() == 4; })) << "a second click was not heard";
  EXPECT_EQ(taps.back().id(), "r3");
}

TEST_F(SchedulerTest, ASchedulerMadeAgainOverTheSameServiceHearsTheClicksOnItsNotifications) {
  // The program makes its reminders anew after a sign-in, over its one connection to the service,
  // while the earlier scheduler may still be held somewhere.
  auto service = std::make_shared<FreedesktopNotifications>();
  makeScheduler(service);
  // Connects the first scheduler to the service before the second exists, so the second has to
  // take over a connection already in use.
  runTaskFor(scheduler->init());
  // Without this copy, the reset in makeScheduler would destroy the first scheduler and only one
  // would be left on the service.
  const std::shared_ptr<LocalNotificationScheduler> earlier = scheduler;
  makeScheduler(service);
  std::vector<Reminder> taps;
  auto subscription = scheduler->listenTaps([&](const Reminder& r) { taps.push_back(r); });
  const Reminder reminder = makeReminder("r1", kStart + 1000);
  runTaskFor(scheduler->schedule(reminder));
  moveTo(kStart + 1000);
  ASSERT_TRUE(waitUntil([&] { return server.shown.size() == 1; }));

  clickUntilTapped(server.shown.front().id, taps);
  ASSERT_EQ(taps.size(), 1u);
  EXPECT_EQ(taps.front(), reminder);
  // Both schedulers raise through the same counter, so 1 also shows that the earlier one did not
  // answer the click.
  EXPECT_EQ(raised, 1);
}

TEST_F(SchedulerTest, TheQueueOutlivesARestartAndMissedOnesShowOnceAsLateHoweverLate) {
  runTaskFor(scheduler->schedule(makeReminder("missed", kStart + 60'000, "Bring the map")));
  runTaskFor(scheduler->schedule(makeReminder("stale", kStart + 30'000)));
  runTaskFor(scheduler->schedule(makeReminder("ahead", kStart + 48 * 3600'000LL)));
  // The scheduler goes before the store, since it holds a pointer to a box of it.
  scheduler.reset();
  openStore();

  // Back a day and a half later (a laptop asleep): both missed ones show, once, as late.
  clock.set(TimePoint{std::chrono::milliseconds(kStart + 36 * 3600'000LL)});
  makeScheduler();
  runTaskFor(scheduler->init());
  ASSERT_TRUE(waitUntil([&] { return server.shown.size() == 2; }));
  // Late ones come in the order of their fire times, not of their queueing: "stale" was due at 30
  // seconds, "missed" at 60.
  EXPECT_EQ(server.shown[0].summary, "Call stale");
  EXPECT_TRUE(server.shown[0].body.startsWith("Late: this reminder was due at "))
      << server.shown[0].body.toStdString();
  EXPECT_EQ(server.shown[1].summary, "Call missed");
  EXPECT_TRUE(server.shown[1].body.endsWith("\nBring the map"))
      << server.shown[1].body.toStdString();
  EXPECT_EQ(runTaskFor(scheduler->pendingReminderIds()), std::set<std::string>{"ahead"});
  EXPECT_EQ(timer->aim()->time_since_epoch().count(), kStart + 48 * 3600'000LL);
  // Wakes the scheduler although the aim is twelve hours off; the two already shown must not come
  // again.
  timer->wake();
  testing::drainEvents();
  EXPECT_EQ(server.shown.size(), 2u);
}

TEST_F(SchedulerTest, TheActionAndTheLateNoticeAreInTheUsersLanguage) {
  makeScheduler(nullptr, AppLocale("de"));
  runTaskFor(scheduler->schedule(makeReminder("r1", kStart + 60'000)));
  moveTo(kStart + 3 * 3600'000LL);
  ASSERT_TRUE(waitUntil([&] { return server.shown.size() == 1; }));
  // The list is a pair of action key and label. Only the label is translated; the key stays
  // "default", which is what a click sends back.
  EXPECT_EQ(server.shown.front().actions, (QStringList{"default", "Öffnen"}));
  makeScheduler(nullptr, AppLocale("hi"));
  // The clock already stands at three hours, and a time not ahead of it would not be queued, so
  // "r2" is due at four. Shown at five, it is an hour late and carries the notice.
  runTaskFor(scheduler->schedule(makeReminder("r2", kStart + 4 * 3600'000LL)));
  moveTo(kStart + 5 * 3600'000LL);
  ASSERT_TRUE(waitUntil([&] { return server.shown.size() == 2; }));
  EXPECT_TRUE(server.shown.back().body.startsWith(QString::fromUtf8("देर से:")))
      << server.shown.back().body.toStdString();
}

TEST_F(SchedulerTest, AClockChangeAimsAgainWithoutShowingEarly) {
  runTaskFor(scheduler->schedule(makeReminder("r1", kStart + 3600'000)));
  // Half way to the fire time, 1800'000 of 3600'000 ms. The timer is woken all the same, so it is
  // the scheduler that has to hold the reminder back and aim again.
  clock.set(TimePoint{std::chrono::milliseconds(kStart + 1800'000)});
  timer->wake();  // the wall clock was set
  testing::drainEvents();
  EXPECT_TRUE(server.shown.empty());
  ASSERT_TRUE(timer->aim());
  EXPECT_EQ(timer->aim()->time_since_epoch().count(), kStart + 3600'000);
  // A resume after the fire time shows it at once.
  clock.set(TimePoint{std::chrono::milliseconds(kStart + 7200'000)});
  timer->wake();
  EXPECT_TRUE(waitUntil([&] { return server.shown.size() == 1; }));
}

TEST_F(SchedulerTest, WithoutABusInitFailsAndTheNextOperationTriesAgain) {
  LocalNotificationScheduler::Dependencies deps;
  // No connection was opened under this name, so the object is disconnected from the start.
  deps.notifications = std::make_shared<FreedesktopNotifications>(QDBusConnection("no-such-bus"));
  deps.queue = &boxes->openBox(LocalNotificationScheduler::kQueueBox);
  deps.clock = &clock;
  auto offline = std::make_shared<LocalNotificationScheduler>(std::move(deps));
  // The second round uses the same scheduler: it has to try and fail anew instead of passing as
  // initialised.
  for (int attempt = 0; attempt < 2; ++attempt) {
    bool failed = false;
    // The lambda object is gone after this statement, so the coroutine gets its state as
    // parameters, which are kept in its own frame, and not as captures.
    auto wrapper = [](std::shared_ptr<LocalNotificationScheduler> s,
                      bool* failed) -> QCoro::Task<void> {
      try {
        co_await s->init();
      } catch (const NotificationError&) {
        *failed = true;
      }
    }(offline, &failed);
    // Read without running the event loop, so init has to fail before it ever waits.
    EXPECT_TRUE(failed);
    EXPECT_FALSE(offline->isInitialised());
  }
}

TEST(NotificationIdTest, IsTheStableHashOfTheReminderId) {
  // Exact numbers are pinned, so a change to the hash fails here. An expected value of -1 means
  // that only the range is checked.
  const std::pair<std::string, int> cases[] = {
      {"a", 170824770}, {"abc", 756227931}, {"", 1}, {"0Lx3kQ9zZ2bYp7Hc4WnA", -1}};
  for (const auto& [id, expected] : cases) {
    const int got = LocalNotificationScheduler::notificationIdFor(id);
    if (expected >= 0) {
      EXPECT_EQ(got, expected) << id;
    }
    // Ids lie between 1 and 2^30 - 1, that is 1'073'741'823, so they fit a positive int.
    EXPECT_GT(got, 0) << id;
    EXPECT_LT(got, 1 << 30) << id;
  }
}

TEST(PayloadTest, EncodesInOrderAndDecodesOnlyAReminderObject) {
  const Reminder reminder = makeReminder("r1", 5000, "n");
  const std::string payload = LocalNotificationScheduler::encodePayload(reminder);
  // Searching backwards from position 0 can only match at the start, so this is a prefix check:
  // "reminderId" comes first, then the reminder beginning with its own id.
  EXPECT_EQ(payload.rfind(R"({"reminderId":"r1","reminder":{"id":"r1")", 0), 0u) << payload;
  EXPECT_EQ(LocalNotificationScheduler::decodePayload(payload), reminder);

  // A missing payload or one of another shape is refused silently. A warning is due only for text
  // that is not JSON, or for a reminder object that lacks required fields.
  struct Case {
    std::optional<std::string> payload;
    bool warns;
  };
  const Case cases[] = {
      {std::nullopt, false},
      {"", false},
      {R"({"reminderId":"x"})", false},
      {R"({"reminder":"x"})", false},
      {"[1,2]", false},
      {"not json", true},
      {R"({"reminder":{"id":"x"}})", true},
  };
  for (const Case& c : cases) {
    // A new recorder for each case, so a warning from one is not counted for the next.
    auto log = LogRecorder::install();
    EXPECT_FALSE(LocalNotificationScheduler::decodePayload(c.payload)) << c.payload.value_or("-");
    const auto warnings = log->messages(LogLevel::warning);
    EXPECT_EQ(!warnings.empty(), c.warns) << c.payload.value_or("-");
    if (c.warns) {
      EXPECT_EQ(warnings.front(), "Could not decode reminder notification payload");
    }
  }
}

}  // namespace
}  // namespace meridale

#include "scheduler_test.moc"
