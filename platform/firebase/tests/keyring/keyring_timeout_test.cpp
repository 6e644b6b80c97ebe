#include <firebase/session_store.h>
#include <firebase_testing/late_keyring.h>
#include <gtest/gtest.h>
#include <test_support/event_loop.h>
#include <test_support/run_task.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusVirtualObject>
#include <QElapsedTimer>

#include <memory>
#include <vector>

namespace meridale {
namespace {

using namespace std::chrono_literals;
using testing::forgetKeyringConnection;
using testing::runTaskFor;
using testing::waitUntil;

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

// A keyring of the test's own, `Keyring`, serving the secret service's name on the session bus
// over a connection of its own named `connection`.
template <typename Keyring>
class FakeKeyringTest : public ::testing::Test {
 protected:
  explicit FakeKeyringTest(const char* connection) : connection_(connection) {}
  void SetUp() override {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
        << "needs a session bus of its own (run through dbus-run-session)";
    bus = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, connection_));
    ASSERT_TRUE(bus->registerVirtualObject("/", &keyring, QDBusConnection::SubPath));
    ASSERT_TRUE(bus->registerService("org.freedesktop.secrets"))
        << bus->lastError().message().toStdString();
  }
  void TearDown() override {
    bus->unregisterService("org.freedesktop.secrets");
    bus->unregisterObject("/", QDBusConnection::UnregisterTree);
    QDBusConnection::disconnectFromBus(connection_);
    forgetKeyringConnection();
  }

  Keyring keyring;
  std::unique_ptr<QDBusConnection> bus;

 private:
  QString connection_;
};

class KeyringTimeoutTest : public FakeKeyringTest<SilentKeyring> {
 protected:
  KeyringTimeoutTest() : FakeKeyringTest("silent-keyring") {}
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
  // Nobody is signed in yet, so there is no sign-in to warn about.
  EXPECT_TRUE(told.empty());

  // Signing in goes on: the session lives for this run, and the user is told then, only once.
  runTaskFor(store.write("{\"refreshToken\":\"r\"}"), 20s);
  ASSERT_EQ(told, std::vector{KeychainSessionStore::Failure::noAnswer});
  EXPECT_EQ(runTaskFor(store.read(), 20s), "{\"refreshToken\":\"r\"}");
  runTaskFor(store.remove(), 20s);
  EXPECT_FALSE(runTaskFor(store.read(), 20s));
  runTaskFor(store.write("{\"refreshToken\":\"again\"}"), 20s);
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

class LateKeyringTest : public FakeKeyringTest<testing::LateKeyring> {
 protected:
  LateKeyringTest() : FakeKeyringTest("late-keyring") {}
};

TEST_F(LateKeyringTest, AKeyringThatAnswersAfterTheTimeOutGetsTheNewestSessionBack) {
  KeychainSessionStore store("meridale-tests", "late", 400ms);
  std::vector<KeychainSessionStore::Failure> failed;
  int recovered = 0;
  store.setFailureListener([&](KeychainSessionStore::Failure why) { failed.push_back(why); });
  store.setRecoveredListener([&] { ++recovered; });

  runTaskFor(store.write("{\"refreshToken\":\"first\"}"), 20s);
  ASSERT_TRUE(store.inMemoryOnly());
  ASSERT_EQ(failed, std::vector{KeychainSessionStore::Failure::noAnswer});
  // A newer sign-in while the prompt is still open.
  runTaskFor(store.write("{\"refreshToken\":\"newest\"}"), 20s);

  keyring.answer();
  ASSERT_TRUE(waitUntil([&] { return recovered > 0; }, 20s)) << "never told the keyring is back";
  EXPECT_EQ(recovered, 1);
  EXPECT_FALSE(store.inMemoryOnly());
  EXPECT_EQ(keyring.valueOf("late"), QByteArray("{\"refreshToken\":\"newest\"}"));
  // The next run finds it.
  KeychainSessionStore nextRun("meridale-tests", "late", 5s);
  EXPECT_EQ(runTaskFor(nextRun.read(), 20s), "{\"refreshToken\":\"newest\"}");
  EXPECT_EQ(failed.size(), 1u);
}

TEST_F(LateKeyringTest, ASignOutWhileTheKeyringWasLateLeavesNoSessionInIt) {
  KeychainSessionStore store("meridale-tests", "late-signed-out", 400ms);
  int recovered = 0;
  store.setRecoveredListener([&] { ++recovered; });
  runTaskFor(store.write("{\"refreshToken\":\"gone\"}"), 20s);
  ASSERT_TRUE(store.inMemoryOnly());
  runTaskFor(store.remove(), 20s);

  keyring.answer();
  ASSERT_TRUE(waitUntil([&] { return recovered > 0; }, 20s));
  EXPECT_FALSE(store.inMemoryOnly());
  EXPECT_EQ(keyring.valueOf("late-signed-out"), std::nullopt);
  EXPECT_FALSE(runTaskFor(store.read(), 20s));
}

TEST_F(LateKeyringTest, AKeyringThatRefusesLateChangesNothing) {
  KeychainSessionStore store("meridale-tests", "late-refused", 400ms);
  int recovered = 0;
  store.setRecoveredListener([&] { ++recovered; });
  runTaskFor(store.write("{\"refreshToken\":\"kept\"}"), 20s);
  ASSERT_TRUE(store.inMemoryOnly());
  const int heldCalls = keyring.served();

  keyring.refuse();
  ASSERT_GT(keyring.served(), heldCalls);
  // Time for the refused job to end and for anything it would set off.
  waitUntil([&] { return recovered > 0; }, 1500ms);
  EXPECT_EQ(recovered, 0);
  EXPECT_TRUE(store.inMemoryOnly());
  EXPECT_EQ(keyring.valueOf("late-refused"), std::nullopt);
  EXPECT_EQ(runTaskFor(store.read(), 20s), "{\"refreshToken\":\"kept\"}");
}

TEST_F(LateKeyringTest, AStoreGoneBeforeTheKeyringAnswersIsLeftAlone) {
  auto store = std::make_unique<KeychainSessionStore>("meridale-tests", "late-gone", 400ms);
  runTaskFor(store->write("{\"refreshToken\":\"old\"}"), 20s);
  ASSERT_TRUE(store->inMemoryOnly());
  store.reset();

  keyring.answer();
  // The keyring's jobs run one after another: this read ends after the job given up on, which
  // still writes what it was given and finds no store to tell.
  KeychainSessionStore nextRun("meridale-tests", "late-gone", 5s);
  EXPECT_EQ(runTaskFor(nextRun.read(), 20s), "{\"refreshToken\":\"old\"}");
}

}  // namespace
}  // namespace meridale
