#include <firebase/session_store.h>
#include <gtest/gtest.h>
#include <test_support/run_task.h>

#include <test_support/event_loop.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QLibrary>
#include <QMap>

#include <memory>
#include <vector>

namespace meridale {
namespace {

using namespace std::chrono_literals;
using testing::runTaskFor;
using testing::waitUntil;

// The desktop's secret-service library keeps its connection to the keyring, and the session it
// opened there, for the whole process; each keyring of these tests is a new one.
void forgetKeyringConnection() {
  using Disconnect = void (*)();
  if (auto disconnect = reinterpret_cast<Disconnect>(
          QLibrary::resolve(QStringLiteral("secret-1"), 0, "secret_service_disconnect")))
    disconnect();
}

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
    forgetKeyringConnection();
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

// A secret as the keyring's protocol carries it: (session, parameters, value, content type).
struct Secret {
  QDBusObjectPath session;
  QByteArray parameters;
  QByteArray value;
  QString contentType;
};

QDBusArgument& operator<<(QDBusArgument& out, const Secret& secret) {
  out.beginStructure();
  out << secret.session << secret.parameters << secret.value << secret.contentType;
  out.endStructure();
  return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, Secret& secret) {
  in.beginStructure();
  in >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
  in.endStructure();
  return in;
}

}  // namespace
}  // namespace meridale

Q_DECLARE_METATYPE(meridale::Secret)

namespace meridale {
namespace {

// A desktop keyring whose prompt is answered late: it holds every call until answer() (the
// user typed the keyring's password) or refuse() (the user dismissed the prompt), then serves
// the keyring protocol's plain sessions from memory, one unlocked collection with its items.
class LateKeyring : public QDBusVirtualObject {
 public:
  struct Item {
    QMap<QString, QString> attributes;
    QByteArray value;
  };

  LateKeyring() { qDBusRegisterMetaType<Secret>(); }

  QString introspect(const QString& /*path*/) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override {
    if (held_) {
      waiting_.emplace_back(message, bus);
      return true;
    }
    serve(message, bus);
    return true;
  }

  void answer() { release(false); }
  void refuse() { release(true); }

  // The value kept under `key`, if any (the keyring's own record, not the store's).
  std::optional<QByteArray> valueOf(const QString& key) const {
    for (const Item& item : items_)
      if (item.attributes.value(QStringLiteral("user")) == key) return item.value;
    return std::nullopt;
  }
  int served = 0;

 private:
  void release(bool refusing) {
    held_ = false;
    refusing_ = refusing;
    auto waiting = std::move(waiting_);
    for (const auto& [message, bus] : waiting) serve(message, bus);
  }

  void serve(const QDBusMessage& message, const QDBusConnection& bus) {
    ++served;
    if (qEnvironmentVariableIsSet("LATE_KEYRING_TRACE"))
      qInfo() << "keyring call" << message.path() << message.interface() << message.member()
              << message.signature();
    if (refusing_) {
      bus.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                        QStringLiteral("The prompt was dismissed")));
      return;
    }
    const QString member = message.member();
    const QVariantList args = message.arguments();
    const auto path = [](const QString& text) {
      return QVariant::fromValue(QDBusObjectPath(text));
    };
    const QString noPrompt = QStringLiteral("/");
    if (member == QLatin1String("GetAll")) {
      bus.send(message.createReply(QVariant(QVariantMap())));
    } else if (member == QLatin1String("OpenSession")) {
      if (args.value(0).toString() != QLatin1String("plain")) {
        bus.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.NotSupported"),
                                          QStringLiteral("plain sessions only")));
        return;
      }
      bus.send(message.createReply({QVariant::fromValue(QDBusVariant(QString())), path(kSession)}));
    } else if (member == QLatin1String("ReadAlias")) {
      bus.send(message.createReply(path(kCollection)));
    } else if (member == QLatin1String("CreateItem")) {
      const auto properties = qdbus_cast<QVariantMap>(args.value(0));
      Item item{qdbus_cast<QMap<QString, QString>>(
                    properties.value(QStringLiteral("org.freedesktop.Secret.Item.Attributes"))),
                qdbus_cast<Secret>(args.value(1)).value};
      QString itemPath;
      for (auto it = items_.begin(); it != items_.end(); ++it)
        if (it->attributes == item.attributes) itemPath = it.key();
      if (itemPath.isEmpty())
        itemPath = kCollection + QStringLiteral("/") + QString::number(++made_);
      items_[itemPath] = item;
      bus.send(message.createReply({path(itemPath), path(noPrompt)}));
    } else if (member == QLatin1String("SearchItems")) {
      const auto wanted = qdbus_cast<QMap<QString, QString>>(args.value(0));
      QList<QDBusObjectPath> found;
      for (auto it = items_.begin(); it != items_.end(); ++it) {
        bool matches = true;
        for (auto want = wanted.begin(); want != wanted.end(); ++want)
          matches = matches && it->attributes.value(want.key()) == want.value();
        if (matches) found << QDBusObjectPath(it.key());
      }
      bus.send(message.createReply(
          {QVariant::fromValue(found), QVariant::fromValue(QList<QDBusObjectPath>())}));
    } else if (member == QLatin1String("GetSecrets")) {
      const auto wanted = qdbus_cast<QList<QDBusObjectPath>>(args.value(0));
      const auto session = qdbus_cast<QDBusObjectPath>(args.value(1));
      QDBusArgument secrets;
      secrets.beginMap(QMetaType::fromType<QDBusObjectPath>(), QMetaType::fromType<Secret>());
      for (const QDBusObjectPath& item : wanted) {
        if (!items_.contains(item.path())) continue;
        secrets.beginMapEntry();
        secrets << item
                << Secret{session, {}, items_[item.path()].value, QStringLiteral("text/plain")};
        secrets.endMapEntry();
      }
      secrets.endMap();
      bus.send(message.createReply(QVariant::fromValue(secrets)));
    } else if (member == QLatin1String("Delete")) {
      items_.remove(message.path());
      bus.send(message.createReply(path(noPrompt)));
    } else {
      bus.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                        member));
    }
  }

  static inline const QString kSession = QStringLiteral("/org/freedesktop/secrets/session/s1");
  static inline const QString kCollection =
      QStringLiteral("/org/freedesktop/secrets/collection/login");
  bool held_ = true;
  bool refusing_ = false;
  std::vector<std::pair<QDBusMessage, QDBusConnection>> waiting_;
  QMap<QString, Item> items_;
  int made_ = 0;
};

class LateKeyringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
        << "needs a session bus of its own (run through dbus-run-session)";
    bus = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, "late-keyring"));
    ASSERT_TRUE(bus->registerVirtualObject("/", &keyring, QDBusConnection::SubPath));
    ASSERT_TRUE(bus->registerService("org.freedesktop.secrets"))
        << bus->lastError().message().toStdString();
  }
  void TearDown() override {
    bus->unregisterService("org.freedesktop.secrets");
    bus->unregisterObject("/", QDBusConnection::UnregisterTree);
    QDBusConnection::disconnectFromBus("late-keyring");
    forgetKeyringConnection();
  }

  LateKeyring keyring;
  std::unique_ptr<QDBusConnection> bus;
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
  const int heldCalls = keyring.served;

  keyring.refuse();
  ASSERT_GT(keyring.served, heldCalls);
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
