// Reminders as the desktop shows them: the program's notifications reach a notification daemon
// of the test's (it records what it was sent), from the background part that shows them while
// the window is closed and from the window program itself.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <optional>

#include <box_store/box.h>
#include <box_store/box_store.h>

#include "notification_recorder.h"
#include "process_program.h"

namespace meridale {
namespace {

using process::Meridale;
using process::NotificationRecorder;

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

class NotificationJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(recorder.start()) << "another notification daemon owns the name";
    keyring.emplace(home.path());
    ASSERT_TRUE(keyring->started()) << "the keyring did not start";
  }

  // The program's box store in its data folder, as an earlier run left it.
  std::unique_ptr<BoxStore> boxes() {
    const QString folder = home.filePath(".local/share/Meridale");
    QDir().mkpath(folder);
    return BoxStore::open(folder + "/boxes.sqlite");
  }
  // A reminder of `title` queued for `fireAtMs`, as the window program queues it, in a home
  // whose language is `language`.
  void queue(const std::string& title, std::int64_t fireAtMs, const char* language) {
    auto store = boxes();
    store->openBox("settings").put("locale_preference", language);
    store->openBox("general").put("is_first_run", false);
    const Json reminder = {{"id", "r-" + title},
                           {"userId", "u1"},
                           {"entityId", nullptr},
                           {"title", title},
                           {"note", nullptr},
                           {"targetAtMs", fireAtMs},
                           {"leadMinutes", nullptr},
                           {"fireAtMs", fireAtMs},
                           {"displayTimeZone", "Europe/Lisbon"},
                           {"status", "pending"},
                           {"kind", "notification"},
                           {"recurrence", nullptr},
                           {"cloudEnabled", true},
                           {"scheduledLocallyBy", Json::array()},
                           {"createdAtMs", fireAtMs - 3'600'000}};
    const Json payload = {{"reminderId", "r-" + title}, {"reminder", reminder}};
    store->openBox("notifications")
        .put("17", Json{{"notificationId", 17},
                        {"fireAtMs", fireAtMs},
                        {"title", title},
                        {"body", nullptr},
                        {"payload", payload.dump()}});
  }
  bool waitForNotification(int ms = 60000) {
    return QTest::qWaitFor([&] { return !recorder.sent().empty(); }, ms);
  }
  // What every notification of the program carries: normal urgency, its icon, its desktop entry.
  static void expectTheProgramsMarks(const NotificationRecorder::Sent& sent) {
    EXPECT_EQ(sent.app, "Meridale");
    EXPECT_EQ(sent.hint("urgency").toInt(), 1) << "not of normal urgency";
    EXPECT_EQ(sent.hint("desktop-entry").toString(), "dev.corvanel.meridale");
    // The icon: the program's picture beside it, or its name in the icon theme.
    const QImage icon(sent.icon);
    EXPECT_TRUE(
        sent.icon == "dev.corvanel.meridale" ||
        (QFileInfo(sent.icon).isAbsolute() && icon.width() >= 48 && icon.width() == icon.height()))
        << sent.icon.toStdString();
  }

  QTemporaryDir home;
  NotificationRecorder recorder;
  std::optional<process::UnlockedKeyring> keyring;
};

// The window closed: the background part, as the desktop starts it at login, shows a reminder
// due in a few seconds in the user's language (German); choosing its action opens the program.
TEST_F(NotificationJourney, AReminderDueSoonIsShownAndItsActionOpensTheProgram) {
  const std::int64_t due = nowMs() + 4000;
  queue("Lisboa anrufen", due, "de");
  Meridale agent(home.path(), {.arguments = {"--reminders"}});
  ASSERT_TRUE(waitForNotification()) << agent.log();
  ASSERT_EQ(recorder.sent().size(), 1u);
  const NotificationRecorder::Sent sent = recorder.sent().front();
  EXPECT_EQ(sent.summary, "Lisboa anrufen");
  EXPECT_GE(sent.receivedAtMs, due) << "shown before its time";
  expectTheProgramsMarks(sent);
  EXPECT_EQ(sent.actionLabel("default"), QString::fromUtf8("Öffnen"))
      << sent.actions.join(',').toStdString();
  // On time: no word of being late.
  EXPECT_FALSE(sent.body.startsWith("Late")) << sent.body.toStdString();

  recorder.invoke(sent.id, "default");
  // The window program comes up (a process of its own) and the background part ends.
  QString window;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        window = process::runTool("xdotool", {"search", "--onlyvisible", "--name", "^Meridale$"})
                     .section(u'\n', 0, 0);
        return !window.isEmpty();
      },
      120000))
      << "no window after the click";
  EXPECT_EQ(agent.waitForExit(60000), 0) << agent.log();
  const qint64 pid = process::runTool("xdotool", {"getwindowpid", window}).toLongLong();
  ASSERT_GT(pid, 0);
  EXPECT_NE(pid, agent.pid());
  process::closeByKeys(window, [&] { return process::processEnded(pid); });
  EXPECT_TRUE(QTest::qWaitFor([&] { return process::processEnded(pid); }, 30000))
      << "the opened program did not end when its window closed";
}

// Started half a day after a reminder's time (a laptop asleep overnight), living in the tray with
// its window hidden: the program shows the reminder once, saying it is late, in the user's
// language (Arabic); choosing its action brings the window up.
TEST_F(NotificationJourney, AReminderMissedWhileClosedIsShownAsLateAndItsActionShowsTheWindow) {
  const std::int64_t due = nowMs() - 13 * 3'600'000LL;
  queue("Call Lisbon", due, "ar");
  {
    auto store = boxes();
    store->openBox("settings").put("show_in_system_tray", true);
    store->openBox("settings").put("should_preserve_window_position", false);
  }
  Meridale meridale(home.path());
  ASSERT_TRUE(waitForNotification(120000)) << meridale.log();
  ASSERT_EQ(recorder.sent().size(), 1u);
  const NotificationRecorder::Sent sent = recorder.sent().front();
  EXPECT_EQ(sent.summary, "Call Lisbon");
  expectTheProgramsMarks(sent);
  EXPECT_TRUE(sent.body.startsWith(QString::fromUtf8("متأخر: كان موعد هذا التذكير")))
      << sent.body.toStdString();
  EXPECT_EQ(sent.actionLabel("default"), QString::fromUtf8("فتح"))
      << sent.actions.join(',').toStdString();
  // Shown once: out of the queue.
  QTest::qWait(3000);
  EXPECT_EQ(recorder.sent().size(), 1u);
  EXPECT_TRUE(meridale.mainWindow().isEmpty()) << "the tray program showed its window at start";

  recorder.invoke(sent.id, "default");
  EXPECT_FALSE(meridale.waitForWindow(60000).isEmpty()) << "the action did not show the window";
  EXPECT_EQ(meridale.quitByKeys(), 0) << meridale.log();
}

}  // namespace
}  // namespace meridale
