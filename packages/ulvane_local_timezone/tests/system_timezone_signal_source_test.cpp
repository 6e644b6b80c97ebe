/*
 * Exercises the real signal source on a temporary folder standing in for /etc and on a D-Bus
 * daemon started for the test. One test lets only the files speak, the other only the bus, and
 * both count signals in the fixture's counter. Signals arrive through the event loop, so each
 * expectation first waits on it or drains it.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVariantMap>

#include <filesystem>
#include <fstream>

#include <test_support/event_loop.h>

#include "ulvane_local_timezone/system_timezone_signal_source.h"

namespace meridale {
namespace {

namespace fs = std::filesystem;

// A private /etc with a zone link and /etc/timezone, watched for real.
class SystemTimezoneSignalSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Link and text file must exist before a test calls listen(), so that the source starts from
    // Berlin.
    ASSERT_TRUE(dir.isValid());
    relink("/usr/share/zoneinfo/Europe/Berlin");
    writeTimezone("Europe/Berlin\n");
  }

  fs::path path(const char* name) const { return fs::path(dir.path().toStdString()) / name; }
  // As the system's tools do it: a new link renamed over the old one.
  void relink(const std::string& target) {
    // create_symlink fails on an existing name, hence the second name. The rename then replaces
    // the old link in one step, so the path is never missing.
    fs::create_symlink(target, path("localtime.new"));
    fs::rename(path("localtime.new"), path("localtime"));
  }
  // Truncates and writes in place, which a watcher may see as more than one change; the test
  // therefore waits for at least 2 signals, not exactly 2.
  void writeTimezone(const std::string& text) { std::ofstream(path("timezone")) << text; }

  SystemTimezoneSignalSource::Options options(QString busAddress = {}) const {
    // Without an address the bus is off, which keeps the machine's own bus out of the file test.
    return {.localtimePath = QString::fromStdString(path("localtime").string()),
            .timezonePath = QString::fromStdString(path("timezone").string()),
            .useSystemBus = !busAddress.isEmpty(),
            .busAddress = busAddress};
  }

  QTemporaryDir dir;
  int received = 0;
};

TEST_F(SystemTimezoneSignalSourceTest, FileChangesSignal) {
  SystemTimezoneSignalSource source(options());
  source.listen([this] { ++received; });

  relink("/usr/share/zoneinfo/Europe/London");
  ASSERT_TRUE(testing::waitUntil([&] { return received == 1; }));

  writeTimezone("Europe/London\n");
  ASSERT_TRUE(testing::waitUntil([&] { return received >= 2; }));

  source.cancel();
  // The count may already be above 2, so the check after cancel() compares with this value and not
  // with a fixed number.
  const int atCancel = received;
  relink("/usr/share/zoneinfo/Asia/Tokyo");
  testing::drainEvents();
  EXPECT_EQ(received, atCancel) << "no signal after cancel";
}

// timedate1 announces a new zone on the bus; the files tell whether it really changed.
TEST_F(SystemTimezoneSignalSourceTest, TimedatePropertyChangeOnTheBus) {
  const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
  if (daemon.isEmpty()) GTEST_SKIP() << "no dbus-daemon here";
  QProcess bus;
  bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                     QStringLiteral("--print-address")});
  ASSERT_TRUE(bus.waitForStarted());
  ASSERT_TRUE(testing::waitUntil([&] { return bus.canReadLine(); }));
  const QString address = QString::fromUtf8(bus.readLine()).trimmed();
  // Stops the daemon on every way out, including a failed ASSERT, which returns early. Declared
  // before the connection and the source, it is destroyed after them.
  struct Stop {
    QProcess& p;
    ~Stop() {
      p.kill();
      p.waitForFinished();
    }
  } stop{bus};

  // A named connection of its own plays the service, apart from the one the source opens; it is
  // closed by that name at the end.
  auto service = QDBusConnection::connectToBus(address, QStringLiteral("timedate-test"));
  ASSERT_TRUE(service.isConnected());
  ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.timedate1")));
  // Sends the standard PropertiesChanged arguments: interface, changed properties, invalidated
  // names. The value "x" is no zone, so an expected signal can't depend on it.
  auto announce = [&](const QString& property) {
    auto message = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/timedate1"),
                                              QStringLiteral("org.freedesktop.DBus.Properties"),
                                              QStringLiteral("PropertiesChanged"));
    message << QStringLiteral("org.freedesktop.timedate1") << QVariantMap{{property, "x"}}
            << QStringList{};
    ASSERT_TRUE(service.send(message));
  };

  // Files unwatched, so only the bus can tell of the change.
  SystemTimezoneSignalSource::Options opts = options(address);
  opts.watchFiles = false;
  SystemTimezoneSignalSource source(opts);
  source.listen([this] { ++received; });

  announce(QStringLiteral("Timezone"));  // the files still say Berlin: no signal
  relink("/usr/share/zoneinfo/Asia/Tokyo");
  // The link now says Tokyo, but a change of another property must not make the source signal.
  announce(QStringLiteral("NTP"));
  testing::drainEvents();
  EXPECT_EQ(received, 0);
  // Now both conditions hold: the zone property is announced and the link differs from Berlin. The
  // text file still says Berlin, so the link alone is enough.
  announce(QStringLiteral("Timezone"));
  ASSERT_TRUE(testing::waitUntil([&] { return received == 1; }));
  source.cancel();
  QDBusConnection::disconnectFromBus(QStringLiteral("timedate-test"));
}

}  // namespace
}  // namespace meridale
