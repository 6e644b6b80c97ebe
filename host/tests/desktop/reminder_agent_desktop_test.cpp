// The program's background part as the desktop starts it: `meridale --reminders`, with no window,
// shows what the window program left queued through the desktop's notification service (a fake
// of it on the session's bus), on time, then ends and takes its login entry away.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusError>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <chrono>
#include <vector>

#include <box_store/box.h>
#include <box_store/box_store.h>
#include <test_support/event_loop.h>

namespace meridale {
namespace {

using testing::waitUntil;

// Plays the desktop's notification service inside the test's own process. Calls from the program
// reach it through this thread's event loop, so a test has to wait with the loop running; a
// blocking wait would leave Notify unanswered.
class FakeNotificationServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  // Summaries in order of arrival. Ids are taken from the size, so removing an entry would hand
  // out an id twice.
  std::vector<QString> shown;

 public Q_SLOTS:
  // QtDBus matches an incoming call to a slot by its parameter types, so the unused ones must
  // stay, in this order.
  uint Notify(const QString&, uint, const QString&, const QString& summary, const QString&,
              const QStringList&, const QVariantMap&, int) {
    shown.push_back(summary);
    const uint id = static_cast<uint>(shown.size());
    // Seen and dismissed by the user a moment later.
    QMetaObject::invokeMethod(
        this, [this, id] { emit NotificationClosed(id, 2); }, Qt::QueuedConnection);
    // The reply leaves before NotificationClosed, which is queued for a later turn of the loop, so
    // the caller can already know the id being closed.
    return id;
  }
  void CloseNotification(uint) {}
  QStringList GetCapabilities() { return {"actions", "body"}; }

 Q_SIGNALS:
  void ActionInvoked(uint id, const QString& actionKey);
  void NotificationClosed(uint id, uint reason);
};

class ReminderAgentProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    bus = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-notifications"));
    ASSERT_TRUE(bus->isConnected()) << "needs the desktop session's bus";
    ASSERT_TRUE(
        bus->registerObject("/org/freedesktop/Notifications", &server,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    // Fails when another process already owns the name, such as the desktop's own notification
    // service. The object is registered first so that it is there once the name can be called.
    ASSERT_TRUE(bus->registerService("org.freedesktop.Notifications"))
        << bus->lastError().message().toStdString();
    // Changes only the environment handed to the child process; the test's own stays as it was.
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    environment.remove("XDG_DOCUMENTS_DIR");
  }
  void TearDown() override {
    bus->unregisterService("org.freedesktop.Notifications");
    bus->unregisterObject("/org/freedesktop/Notifications");
    QDBusConnection::disconnectFromBus("fake-notifications");
  }

  // A notification queued by the window program, due in `in`.
  void queue(const char* title, std::chrono::milliseconds in) {
    // The program's box store, in its data folder.
    const QString folder = home.filePath("data/Meridale");
    QDir().mkpath(folder);
    auto boxes = BoxStore::open(folder + "/boxes.sqlite");
    // Wall-clock milliseconds since the epoch, which mean the same in another process: queued at
    // 1700000000000 with 3 s, the entry is due at 1700000003000.
    const auto due = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch()) +
                     in;
    // Counts on across the tests of one run; the number is both the box key, as text, and the
    // notificationId.
    static int next = 1;
    const int id = next++;
    boxes->openBox("notifications")
        .put(std::to_string(id), Json{{"notificationId", id},
                                      {"fireAtMs", due.count()},
                                      {"title", title},
                                      {"body", nullptr},
                                      {"payload", "{}"}});
  }
  void writeLoginEntry() {
    QDir().mkpath(home.filePath("config/autostart"));
    QFile entry(loginEntry());
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\n");
  }
  QString loginEntry() const {
    return home.filePath("config/autostart/dev.corvanel.meridale.reminders.desktop");
  }

  void start() {
    agent.setProcessEnvironment(environment);
    agent.setProcessChannelMode(QProcess::ForwardedChannels);
    agent.start(MERIDALE_PROGRAM, {"--reminders"});
    ASSERT_TRUE(agent.waitForStarted());
  }
  // Call after start(): a process not yet started is NotRunning too. False after 20 seconds.
  bool ended() {
    return waitUntil([&] { return agent.state() == QProcess::NotRunning; },
                     std::chrono::seconds(20));
  }

  QTemporaryDir home;
  std::unique_ptr<QDBusConnection> bus;
  FakeNotificationServer server;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Declared last, so destroyed first: QProcess kills a program still running before the temporary
  // home is removed.
  QProcess agent;
};

TEST_F(ReminderAgentProgramTest, AReminderDueInAFewSecondsFiresWithTheWindowClosed) {
  queue("Call Lisbon", std::chrono::seconds(3));
  writeLoginEntry();
  start();
  ASSERT_TRUE(waitUntil([&] { return !server.shown.empty(); }, std::chrono::seconds(20)));
  // Compares the whole list, so a reminder shown twice fails as well.
  EXPECT_EQ(server.shown, std::vector<QString>{"Call Lisbon"});
  // Nothing left to show: it ends, and no longer starts at login.
  ASSERT_TRUE(ended());
  EXPECT_EQ(agent.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(agent.exitCode(), 0);
  EXPECT_FALSE(QFile::exists(loginEntry()));
}

TEST_F(ReminderAgentProgramTest, WhileTheWindowProgramRunsItShowsNothingAndEnds) {
  queue("Call Tokyo", std::chrono::seconds(1));
  // Owning this bus name is all that stands for the running window program here; it has to be held
  // before the agent starts.
  ASSERT_TRUE(bus->registerService("dev.corvanel.meridale"));
  start();
  ASSERT_TRUE(ended());
  EXPECT_EQ(agent.exitCode(), 0);
  // Checked only after the agent has ended, when it can send nothing more.
  EXPECT_TRUE(server.shown.empty());
  bus->unregisterService("dev.corvanel.meridale");
}

}  // namespace
}  // namespace meridale

#include "reminder_agent_desktop_test.moc"
