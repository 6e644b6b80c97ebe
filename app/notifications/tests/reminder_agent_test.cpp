/*
 * Drives the background reminder agent over an in-memory queue, with a clock moved by hand, a
 * timer fired by hand and a fake desktop, and checks when it shows, when it ends and when it
 * yields to the window program. The fixture first queues two reminders through a scheduler of its
 * own, so the agent starts with work left behind. Agents share the fixture's queue, clock, timer
 * and fake. A test advances the clock, fires the timer and then waits on the event loop for the
 * result. A last test outside the fixture checks the text of the login entry.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <vector>

#include <box_store/box.h>
#include <box_store/box_store.h>
#include <records_testing/fake_clock.h>
#include <test_support/event_loop.h>
#include <test_support/run_task.h>

#include "notifications/reminder_delivery.h"

namespace meridale {
namespace {

using namespace std::chrono_literals;
using testing::runTaskFor;
using testing::waitUntil;

// Epoch milliseconds at which the fake clock starts; fire times are written as offsets from it, so
// kNow + 60'000 is one minute later.
constexpr std::int64_t kNow = 1'800'000'000'000;

class FakeNotifications final : public DesktopNotifications {
 public:
  std::vector<QString> shown;
  // Set by connect. A test calls them itself to play the user's click or the desktop's close, so
  // an agent must have connected first.
  ActivatedListener activated;
  ClosedListener closed;
  void connect(ActivatedListener onActivated, ClosedListener onClosed) override {
    activated = std::move(onActivated);
    closed = std::move(onClosed);
  }
  bool isAvailable() override { return true; }
  // Answers with the new count as the id: the first notification is 1, the second 2. Tests pass
  // these ids back to `activated` and `closed`.
  QCoro::Task<quint32> show(DesktopNotification notification) override {
    shown.push_back(notification.title);
    co_return static_cast<quint32>(shown.size());
  }
  QCoro::Task<void> close(quint32) override { co_return; }
};

// Target and fire time are the same moment, and the title comes from the id: "a" gives "Call a",
// which tests look for in `shown`.
Reminder reminderAt(const std::string& id, std::int64_t fireAtMs) {
  Reminder::Fields fields;
  fields.id = id;
  fields.userId = "u1";
  fields.title = "Call " + id;
  fields.targetAtMs = fireAtMs;
  fields.fireAtMs = fireAtMs;
  fields.displayTimeZone = "Europe/Lisbon";
  fields.createdAtMs = 1;
  return Reminder(std::move(fields));
}

class ReminderAgentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // What the window program left queued: one reminder in a minute, one in two.
    LocalNotificationScheduler::Dependencies deps;
    // A separate fake, not the fixture's `notifications`, so nothing this scheduler does enters
    // the list the tests count.
    deps.notifications = std::make_shared<FakeNotifications>();
    deps.queue = queue;
    deps.clock = &clock;
    // Keeps the login entry in step with the queue; the first test needs the file to exist once
    // SetUp is done.
    deps.onQueueChanged = [this](bool queued) { autostart->update(queued); };
    auto window = std::make_shared<LocalNotificationScheduler>(std::move(deps));
    runTaskFor(window->schedule(reminderAt("a", kNow + 60'000)), 5s);
    runTaskFor(window->schedule(reminderAt("b", kNow + 120'000)), 5s);
  }

  // Each agent gets the same lock path, so two of them compete for one delivery. The callbacks
  // read the fixture's fields when called, so a test may flip `windowRunning` later, but the agent
  // must not outlive the fixture.
  std::unique_ptr<ReminderAgent> makeAgent() {
    ReminderAgent::Options options;
    options.queue = queue;
    options.launch = launch;
    options.notifications = notifications;
    options.timer = timer;
    options.clock = &clock;
    options.lockPath = lockPath();
    options.autostart = autostart;
    options.windowRunning = [this] { return windowRunning; };
    options.startWindow = [this] { ++windowStarts; };
    return std::make_unique<ReminderAgent>(std::move(options));
  }
  QString lockPath() const { return dir.filePath("delivery.lock"); }

  // Members are initialised in declaration order: `dir` comes before `autostart`, which builds its
  // path from it, `boxes` before the two pointers taken from it, and `clock` before `timer`.
  QTemporaryDir dir;
  std::unique_ptr<BoxStore> boxes = BoxStore::inMemory();
  Box* queue = &boxes->openBox(LocalNotificationScheduler::kQueueBox);
  Box* launch = &boxes->openBox(LocalNotificationScheduler::kLaunchBox);
  FakeClock clock = FakeClock::atMillis(kNow);
  std::shared_ptr<ManualWakeTimer> timer = std::make_shared<ManualWakeTimer>(clock);
  std::shared_ptr<FakeNotifications> notifications = std::make_shared<FakeNotifications>();
  std::shared_ptr<ReminderAutostart> autostart =
      std::make_shared<ReminderAutostart>(dir.filePath("autostart"), "/opt/Meridale/meridale");
  bool windowRunning = false;
  int windowStarts = 0;
};

TEST_F(ReminderAgentTest, ShowsEachQueuedReminderOnTimeThenEndsAndRemovesItsLoginEntry) {
  ASSERT_TRUE(QFile::exists(autostart->path()));  // written while reminders are queued
  auto agent = makeAgent();
  QSignalSpy finished(agent.get(), &ReminderAgent::finished);
  ASSERT_TRUE(runTaskFor(agent->start(1s), 5s));
  EXPECT_TRUE(notifications->shown.empty());  // nothing due yet

  // Reaches the fire time of "a". "b" is still queued for kNow + 120'000, so the login entry has
  // to stay and the agent must not finish.
  clock.advance(std::chrono::milliseconds(60'000));
  ASSERT_TRUE(timer->fireIfDue());
  ASSERT_TRUE(waitUntil([&] { return notifications->shown.size() == 1; }));
  EXPECT_EQ(notifications->shown[0], "Call a");
  EXPECT_TRUE(QFile::exists(autostart->path()));
  EXPECT_EQ(finished.count(), 0);

  // A click on a shown one starts the window program.
  notifications->activated(1);
  EXPECT_EQ(windowStarts, 1);

  clock.advance(std::chrono::milliseconds(60'000));
  ASSERT_TRUE(timer->fireIfDue());
  ASSERT_TRUE(waitUntil([&] { return notifications->shown.size() == 2; }));
  EXPECT_EQ(notifications->shown, (std::vector<QString>{"Call a", "Call b"}));
  EXPECT_FALSE(QFile::exists(autostart->path()));
  EXPECT_EQ(queue->size(), 0u);
  // Nothing left to show; it stays while its notifications are on the screen, for their clicks.
  notifications->closed(1);
  // Lets waiting events run first, so the zero below means that finished was held back and not
  // just undelivered: notification 2 is still open.
  testing::drainEvents();
  EXPECT_EQ(finished.count(), 0);
  notifications->closed(2);
  ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
}

TEST_F(ReminderAgentTest, AClickLeavesItsReminderOnceForTheWindowProgramItStarts) {
  auto agent = makeAgent();
  ASSERT_TRUE(runTaskFor(agent->start(1s), 5s));
  // The window program that a click started, over the same boxes.
  auto windowStart = [&] {
    LocalNotificationScheduler::Dependencies deps;
    deps.notifications = std::make_shared<FakeNotifications>();
    deps.queue = queue;
    // SetUp's scheduler got no launch box; this one needs it, because what the agent leaves on a
    // click is looked for there.
    deps.launch = launch;
    deps.clock = &clock;
    auto window = std::make_shared<LocalNotificationScheduler>(std::move(deps));
    return runTaskFor(window->takeLaunchReminder(), 5s);
  };
  EXPECT_FALSE(windowStart()) << "started by the user: nothing to open";

  clock.advance(std::chrono::milliseconds(60'000));
  ASSERT_TRUE(timer->fireIfDue());
  ASSERT_TRUE(waitUntil([&] { return notifications->shown.size() == 1; }));
  notifications->activated(1);
  EXPECT_EQ(windowStarts, 1);
  const std::optional<Reminder> opened = windowStart();
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->id(), "a");
  EXPECT_FALSE(windowStart()) << "a later start opens it again";

  // A click whose window program never came opens nothing at a start long after it.
  clock.advance(std::chrono::milliseconds(60'000));
  ASSERT_TRUE(timer->fireIfDue());
  ASSERT_TRUE(waitUntil([&] { return notifications->shown.size() == 2; }));
  notifications->activated(2);
  EXPECT_EQ(windowStarts, 2);
  // One millisecond past the limit, so the record left by the click on "b" is too old to be handed
  // over.
  clock.advance(LocalNotificationScheduler::kLaunchFreshness + std::chrono::milliseconds(1));
  EXPECT_FALSE(windowStart());
}

TEST_F(ReminderAgentTest, NeverShowsWhatTheWindowProgramShows) {
  // The window program runs: the background part does nothing.
  windowRunning = true;
  // The temporary agent lives until the whole expression ends, so it outlasts its task and is gone
  // before the next step.
  EXPECT_FALSE(runTaskFor(makeAgent()->start(1s), 5s));
  windowRunning = false;

  // The window program holds the delivery until it hands it over at its end.
  WindowReminderDelivery window(lockPath());
  ASSERT_TRUE(runTaskFor(window.take(1s), 5s));
  // `windowRunning` is false again, so it is the held delivery alone that turns this agent away.
  EXPECT_FALSE(runTaskFor(makeAgent()->start(200ms), 5s));
  window.handOver(true, QString());  // no program file here: nothing is started
  auto agent = makeAgent();
  ASSERT_TRUE(runTaskFor(agent->start(1s), 5s));

  // The window program starts again: the background part lets go before anything is due, and
  // the window takes over.
  QSignalSpy finished(agent.get(), &ReminderAgent::finished);
  agent->windowStarted();
  // Checked with no event loop in between: the signal has to be emitted inside windowStarted
  // itself.
  EXPECT_EQ(finished.count(), 1);
  WindowReminderDelivery again(lockPath());
  // The old agent object is still alive, so this succeeds only if windowStarted released the
  // delivery, not the destructor.
  EXPECT_TRUE(runTaskFor(again.take(1s), 5s));
  // Both fire times are reached now, yet nothing may show, and both entries stay queued for the
  // window program.
  clock.advance(std::chrono::milliseconds(120'000));
  timer->fireIfDue();
  testing::drainEvents();
  EXPECT_TRUE(notifications->shown.empty());
  EXPECT_EQ(queue->size(), 2u);
}

TEST(ReminderAutostartTest, TheLoginEntryStartsTheProgramByItsQuotedPath) {
  const QString entry = ReminderAutostart::desktopEntry("/opt/My Apps/$x \"m\"/100%/meridale");
  EXPECT_TRUE(entry.startsWith("[Desktop Entry]\nType=Application\n"));
  // In the file `$x` reads `\\$x` and `"m"` reads `\\"m\\"`: one backslash is for the Exec
  // quoting, the other for the entry's own string escapes, which are undone first. `100%` becomes
  // `100%%`, since a single percent sign would start a field code.
  EXPECT_TRUE(
      entry.contains("\nExec=\"/opt/My Apps/\\\\$x \\\\\"m\\\\\"/100%%/meridale\" --reminders\n"))
      << entry.toStdString();
  EXPECT_TRUE(entry.contains("\nNoDisplay=true\n"));
  // A test's process names no program: it writes no entry.
  QTemporaryDir dir;
  ReminderAutostart none(dir.path(), QString());
  none.update(true);
  EXPECT_FALSE(QFile::exists(none.path()));
}

}  // namespace
}  // namespace meridale
