#include <gtest/gtest.h>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <test_support/desktop_program.h>

#include "host/host.h"

namespace meridale {
namespace {

// Runs xdotool and returns its output lines.
QStringList xdotool(const QStringList& arguments) {
  QProcess process;
  process.start("xdotool", arguments);
  EXPECT_TRUE(process.waitForFinished(30000)) << arguments.join(' ').toStdString();
  return QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

QStringList windowsNamedMeridale(bool onlyVisible) {
  QStringList arguments{"search"};
  if (onlyVisible) arguments << "--onlyvisible";
  return xdotool(arguments << "--name"
                           << "^Meridale$");
}

// The frame's look as the window manager sees it: "dark", "light", or empty when never set.
QString frameVariant(WId window) {
  QProcess xprop;
  xprop.start("xprop", {"-id", QString::number(window), "_GTK_THEME_VARIANT"});
  EXPECT_TRUE(xprop.waitForFinished(30000));
  const QString out = QString::fromUtf8(xprop.readAllStandardOutput());
  const qsizetype quote = out.indexOf('"');
  return quote < 0 ? QString() : out.mid(quote + 1, out.lastIndexOf('"') - quote - 1);
}

const char kPortalService[] = "org.freedesktop.portal.Desktop";
const char kPortalPath[] = "/org/freedesktop/portal/desktop";

// The desktop portal's settings, on a bus connection of its own.
class FakePortal : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

 public:
  explicit FakePortal(uint scheme) : scheme_(scheme) {}

  void change(uint scheme) {
    scheme_ = scheme;
    QDBusMessage signal = QDBusMessage::createSignal(kPortalPath, "org.freedesktop.portal.Settings",
                                                     "SettingChanged");
    signal << QString("org.freedesktop.appearance") << QString("color-scheme")
           << QVariant::fromValue(QDBusVariant(scheme));
    bus().send(signal);
  }

  static QDBusConnection bus() {
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fake-portal");
  }

 public slots:
  QDBusVariant Read(const QString& group, const QString& key) {
    if (group != "org.freedesktop.appearance" || key != "color-scheme") return {};
    return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme_)));
  }

 private:
  uint scheme_;
};

TEST(HostWindowTest, TheWindowExistsHiddenUntilTheModuleShowsIt) {
  HostOptions options;
  options.modulePath = MERIDALE_TEST_MODULE;  // a module that never shows the window
  Host host(std::move(options));
  ASSERT_TRUE(host.start());
  QCoreApplication::processEvents();

  const QString id = QString::number(host.window()->winId());
  EXPECT_TRUE(windowsNamedMeridale(false).contains(id));
  EXPECT_FALSE(windowsNamedMeridale(true).contains(id));

  host.window()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(host.window()));
  EXPECT_TRUE(windowsNamedMeridale(true).contains(id));
  // No portal on this bus: the frame keeps the window manager's default look.
  EXPECT_EQ(frameVariant(host.window()->winId()), "");
}

TEST(HostWindowTest, TheFrameFollowsThePortalsColourScheme) {
  FakePortal portal(1);
  QDBusConnection bus = FakePortal::bus();
  ASSERT_TRUE(bus.registerObject(kPortalPath, &portal, QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(bus.registerService(kPortalService));

  HostOptions options;
  options.modulePath = MERIDALE_TEST_MODULE;
  Host host(std::move(options));
  ASSERT_TRUE(host.start());
  const WId id = host.window()->winId();
  EXPECT_TRUE(QTest::qWaitFor([id] { return frameVariant(id) == "dark"; }));

  portal.change(2);
  EXPECT_TRUE(QTest::qWaitFor([id] { return frameVariant(id) == "light"; }));
  portal.change(1);
  EXPECT_TRUE(QTest::qWaitFor([id] { return frameVariant(id) == "dark"; }));

  bus.unregisterService(kPortalService);
  bus.unregisterObject(kPortalPath);
  QDBusConnection::disconnectFromBus("fake-portal");
}

TEST(HostWindowTest, TheProgramShowsItsWindowAndEndsWithZeroWhenItIsClosed) {
  // A home of its own: nothing saved by an earlier run, nothing left behind.
  QTemporaryDir home;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("HOME", home.path());
  QProcess program;
  program.setProcessEnvironment(environment);
  program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  program.start(MERIDALE_PROGRAM, {});
  ASSERT_TRUE(program.waitForStarted());

  // Named "Meridale", then "Meridale | " and its page once the first page is up.
  const QStringList found =
      xdotool({"search", "--sync", "--onlyvisible", "--name", "^Meridale( \\| .+)?$"});
  ASSERT_EQ(found.size(), 1);
  const QStringList geometry = xdotool({"getwindowgeometry", found.front()});
  // The start-up gives the window its saved size, 360 x 700 when none is saved.
  EXPECT_TRUE(geometry.filter("Geometry: 360x700").size() == 1)
      << geometry.join('\n').toStdString();
  // Our own icon.
  QProcess xprop;
  xprop.start("xprop", {"-id", found.front(), "_NET_WM_ICON"});
  ASSERT_TRUE(xprop.waitForFinished(30000));
  EXPECT_TRUE(xprop.readAllStandardOutput().startsWith("_NET_WM_ICON(CARDINAL)"));

  // Closed through the window manager, as a user would.
  testing::closeByKeys(found.front(), [&] { return program.state() == QProcess::NotRunning; });
  ASSERT_TRUE(program.waitForFinished(30000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
}

TEST(HostWindowTest, WithoutAGpuTheProgramDrawsWithTheSoftwareGraphUnlessTold) {
  // This machine has no GPU: OpenGL would be Mesa's CPU rasteriser.
  struct Case {
    const char* backend;  // QT_QUICK_BACKEND, "" for none
    bool software;
  };
  for (const Case& c : {Case{"", true}, Case{"rhi", false}}) {
    SCOPED_TRACE(c.backend);
    QTemporaryDir folder;
    const QString copy = folder.filePath("meridale");
    ASSERT_TRUE(QFile::copy(MERIDALE_PROGRAM, copy));
    ASSERT_TRUE(QDir(folder.path()).mkdir("data"));
    ASSERT_TRUE(QFile::copy(MERIDALE_TEST_MODULE, folder.filePath("data/app.so")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QT_QUICK_BACKEND");
    environment.remove("QSG_RHI_BACKEND");
    if (*c.backend != 0) environment.insert("QT_QUICK_BACKEND", c.backend);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(copy, {"exit-0"});
    ASSERT_TRUE(program.waitForFinished(60000));
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    EXPECT_EQ(out.contains("sceneGraph:software\n"), c.software) << out.toStdString();
  }
}

}  // namespace
}  // namespace meridale

#include "host_window_test.moc"
