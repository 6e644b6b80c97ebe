#include <firebase/session_store.h>
#include <gtest/gtest.h>
#include <test_support/run_task.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusVirtualObject>
#include <QElapsedTimer>

#include <memory>

namespace meridale {
namespace {

using namespace std::chrono_literals;
using testing::runTaskFor;

// A desktop keyring that owns its bus name and never answers a call: a locked keyring whose
// unlock prompt never showed.
class SilentKeyring : public QDBusVirtualObject {
 public:
  int calls = 0;
  QString introspect(const QString& /*path*/) const override { return {}; }
  bool handleMessage(const QDBusMessage& /*message*/, const QDBusConnection& /*bus*/) override {
    ++calls;
    return true;  // taken, and no reply ever goes out
  }
};

class KeyringTimeoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
        << "needs a session bus of its own (run through dbus-run-session)";
    bus = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, "silent-keyring"));
    ASSERT_TRUE(bus->registerVirtualObject("/", &keyring, QDBusConnection::SubPath));
    ASSERT_TRUE(bus->registerService("org.freedesktop.secrets"))
        << bus->lastError().message().toStdString();
  }
  void TearDown() override {
    bus->unregisterService("org.freedesktop.secrets");
    bus->unregisterObject("/", QDBusConnection::UnregisterTree);
    QDBusConnection::disconnectFromBus("silent-keyring");
  }

  SilentKeyring keyring;
  std::unique_ptr<QDBusConnection> bus;
};

TEST_F(KeyringTimeoutTest, AKeyringThatNeverAnswersGivesUpInTimeAndKeepsTheSessionForTheRun) {
  KeychainSessionStore store("meridale-tests", "session", 400ms);
  std::vector<KeychainSessionStore::Failure> told;
  store.setFailureListener([&](KeychainSessionStore::Failure why) { told.push_back(why); });

  QElapsedTimer clock;
  clock.start();
  // Restoring at start: nothing to restore, and the start goes on.
  EXPECT_FALSE(runTaskFor(store.read(), 20s));
  EXPECT_LT(clock.elapsed(), 10'000);
  EXPECT_GT(keyring.calls, 0) << "the keyring was never asked";
  EXPECT_TRUE(store.inMemoryOnly());
  ASSERT_EQ(told, std::vector{KeychainSessionStore::Failure::noAnswer});

  // Signing in goes on: the session lives for this run, and the user is told only once.
  runTaskFor(store.write("{\"refreshToken\":\"r\"}"), 20s);
  EXPECT_EQ(runTaskFor(store.read(), 20s), "{\"refreshToken\":\"r\"}");
  runTaskFor(store.remove(), 20s);
  EXPECT_FALSE(runTaskFor(store.read(), 20s));
  EXPECT_EQ(told.size(), 1u);
}

TEST_F(KeyringTimeoutTest, AWriteToAKeyringThatNeverAnswersReturnsInTime) {
  KeychainSessionStore store("meridale-tests", "session-write", 400ms);
  bool told = false;
  store.setFailureListener([&](KeychainSessionStore::Failure) { told = true; });
  QElapsedTimer clock;
  clock.start();
  runTaskFor(store.write("{\"refreshToken\":\"w\"}"), 20s);
  EXPECT_LT(clock.elapsed(), 10'000);
  EXPECT_TRUE(told);
  EXPECT_EQ(runTaskFor(store.read(), 20s), "{\"refreshToken\":\"w\"}");
}

}  // namespace
}  // namespace meridale
