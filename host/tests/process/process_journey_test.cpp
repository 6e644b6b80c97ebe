// The program as a person starts it: its own process, event loop, environment and exit code, in
// a desktop session of its own (window manager, tray host, session bus, the desktop's keyring
// unlocked as after a login), driven through the window manager as a user would.

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

#include <firebase_testing/late_keyring.h>

#include "process_program.h"

namespace meridale {
namespace {

using process::kFirstFrame;
using process::Meridale;

TEST(ProcessJourney, ClosingTheWindowEndsTheProgramWithZero) {
  QTemporaryDir home;
  process::UnlockedKeyring keyring(home.path());
  ASSERT_TRUE(keyring.started()) << "the keyring did not start";
  Meridale meridale(home.path());
  ASSERT_TRUE(meridale.waitForOutput(kFirstFrame.toByteArray())) << meridale.output().toStdString();
  meridale.closeWindow();
  EXPECT_EQ(meridale.waitForExit(), 0) << meridale.output().toStdString();
}

// A second start on the same home hands over to the first (its window comes up) and ends with 0;
// the first runs on until its window is closed.
TEST(ProcessJourney, ASecondStartShowsTheFirstAndEndsWithZero) {
  QTemporaryDir home;
  process::UnlockedKeyring keyring(home.path());
  ASSERT_TRUE(keyring.started()) << "the keyring did not start";
  Meridale first(home.path());
  ASSERT_TRUE(first.waitForOutput(kFirstFrame.toByteArray())) << first.output().toStdString();
  {
    Meridale second(home.path());
    EXPECT_EQ(second.waitForExit(), 0) << second.output().toStdString();
    EXPECT_FALSE(second.output().contains(kFirstFrame.toByteArray()))
        << "the second start opened a window of its own";
  }
  QTest::qWait(500);
  EXPECT_TRUE(first.running());
  first.closeWindow();
  EXPECT_EQ(first.waitForExit(), 0) << first.output().toStdString();
}

// Killed outright (power cut, kill -9): the next start finds its stores and its one-instance lock
// usable, draws, and ends cleanly.
TEST(ProcessJourney, AStartAfterAKillStartsAndEndsCleanly) {
  QTemporaryDir home;
  process::UnlockedKeyring keyring(home.path());
  ASSERT_TRUE(keyring.started()) << "the keyring did not start";
  {
    Meridale killed(home.path());
    ASSERT_TRUE(killed.waitForOutput(kFirstFrame.toByteArray())) << killed.output().toStdString();
    ::kill(static_cast<pid_t>(killed.pid()), SIGKILL);
    EXPECT_EQ(killed.waitForExit(), -2);
  }
  Meridale again(home.path());
  ASSERT_TRUE(again.waitForOutput(kFirstFrame.toByteArray())) << again.output().toStdString();
  EXPECT_FALSE(again.output().contains("already running")) << again.output().toStdString();
  again.closeWindow();
  EXPECT_EQ(again.waitForExit(), 0) << again.output().toStdString();
}

// A desktop keyring that owns its name and never answers (a locked keyring whose prompt never
// shows): the start does not wait on it for good, and the log says the sign-in is kept in
// memory only.
class SilentKeyring : public QDBusVirtualObject {
 public:
  QString introspect(const QString& /*path*/) const override { return {}; }
  bool handleMessage(const QDBusMessage& /*message*/, const QDBusConnection& /*bus*/) override {
    return true;  // taken; no reply ever goes out
  }
};

// A suite of its own: a session whose keyring has not been started by another test.
TEST(SilentKeyringJourney, AKeyringThatNeverAnswersDoesNotHoldTheStart) {
  QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "silent");
  ASSERT_TRUE(bus.isConnected());
  SilentKeyring keyring;
  ASSERT_TRUE(bus.registerVirtualObject("/", &keyring, QDBusConnection::SubPath));
  ASSERT_TRUE(bus.registerService("org.freedesktop.secrets")) << "a keyring runs already";

  QTemporaryDir home;
  Meridale meridale(home.path());
  EXPECT_TRUE(meridale.waitForOutput(kFirstFrame.toByteArray(), 60000))
      << meridale.output().toStdString();
  EXPECT_TRUE(meridale.waitForOutput("kept in memory for this run only", 30000))
      << meridale.output().toStdString();
  meridale.closeWindow();
  EXPECT_EQ(meridale.waitForExit(), 0) << meridale.output().toStdString();
  bus.unregisterService("org.freedesktop.secrets");
  QDBusConnection::disconnectFromBus("silent");
}

// The keyring's prompt answered after the start gave up on it: the program goes back to the
// keyring and says so.
TEST(LateKeyringJourney, AKeyringThatAnswersLateIsUsedAgain) {
  QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "late");
  ASSERT_TRUE(bus.isConnected());
  testing::LateKeyring keyring;
  ASSERT_TRUE(bus.registerVirtualObject("/", &keyring, QDBusConnection::SubPath));
  ASSERT_TRUE(bus.registerService("org.freedesktop.secrets")) << "a keyring runs already";

  QTemporaryDir home;
  Meridale meridale(home.path());
  EXPECT_TRUE(meridale.waitForOutput("kept in memory for this run only", 60000))
      << meridale.output().toStdString();
  keyring.answer();
  EXPECT_TRUE(meridale.waitForOutput("the session is kept there again", 30000))
      << meridale.output().toStdString();
  meridale.closeWindow();
  EXPECT_EQ(meridale.waitForExit(), 0) << meridale.output().toStdString();
  bus.unregisterService("org.freedesktop.secrets");
  QDBusConnection::disconnectFromBus("late");
}

}  // namespace
}  // namespace meridale
