#include <gtest/gtest.h>
#include <QDBusConnection>
#include <QDir>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <test_support/desktop_program.h>

namespace meridale {
namespace {

QString xdotool(const QStringList& arguments) {
  return testing::runTool("xdotool", arguments);
}

QString xprop(const QString& window, const QString& property) {
  return testing::runTool("xprop", {"-id", window, property});
}

bool visible(const QString& window) {
  return xdotool({"search", "--onlyvisible", "--class", "^Meridale$"}).split('\n').contains(window);
}

// The decorations field of _MOTIF_WM_HINTS (flags, functions, decorations, ...), "0x0" for none.
QString decorations(const QString& window) {
  const QString out = xprop(window, "_MOTIF_WM_HINTS");
  return out.mid(out.indexOf('=') + 1).split(',').value(2).trimmed();
}

QPoint position(const QString& window) {
  // "Position: 10,10 (screen: 0)"
  const QString out = xdotool({"getwindowgeometry", window});
  const qsizetype at = out.indexOf("Position: ") + 10;
  const QStringList xy = out.mid(at, out.indexOf(' ', at) - at).split(',');
  return {xy.value(0).toInt(), xy.value(1).toInt()};
}

void click(QPoint at, int button = 1) {
  // Without --sync, which waits forever when the pointer is already there.
  xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.2", "click",
           QString::number(button)});
}

// The program of the window and the tray, with its own settings store.
class WindowProgram {
 public:
  explicit WindowProgram(const QStringList& options = {})
      : program_(MERIDALE_WINDOW_PROGRAM, QStringList{store_.filePath("boxes.db")} + options) {}

  // The next report line that starts with `prefix`, without it.
  QString waitFor(const QString& prefix) { return program_.waitFor(prefix); }

  QRect trayIcon() {
    const QStringList parts = waitFor("tray-icon").split(' ');
    return {parts.value(0).toInt(), parts.value(1).toInt(), parts.value(2).toInt(),
            parts.value(3).toInt()};
  }

  // Opens the menu and gives the centre of the item `label` ("Toggle_Window", "Quit").
  QPoint menuItem(const QRect& icon, const QString& label) {
    click(icon.center(), 3);
    for (int i = 0; i < 3; ++i) {
      const QStringList parts = waitFor("menu-item").split(' ');
      if (parts.value(0) == label) {
        return QRect(parts.value(1).toInt(), parts.value(2).toInt(), parts.value(3).toInt(),
                     parts.value(4).toInt())
            .center();
      }
    }
    return {};
  }

  // Forgets the reports so far.
  void drain() {
    program_.process().waitForReadyRead(100);
    program_.process().readAll();
  }

  void send(const char* command) {
    program_.process().write(QByteArray(command) + '\n');
    waitFor("switched");
  }

  QString window() {
    if (window_.isEmpty()) window_ = waitFor("window");
    return window_;
  }

  QProcess& process() { return program_.process(); }

 private:
  QTemporaryDir store_;
  testing::DesktopProgram program_;
  QString window_;
};

TEST(WindowDesktopTest, TheRegularWindowIsFramelessMovesByItsStripAndQuitsFromTheMenu) {
  WindowProgram program;
  const QString window = program.window();
  const QRect icon = program.trayIcon();
  EXPECT_FALSE(icon.isEmpty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return visible(window); }));

  // No frame from the window manager (_MOTIF_WM_HINTS: decorations off), a taskbar entry.
  EXPECT_EQ(decorations(window), "0x0");
  EXPECT_FALSE(xprop(window, "_NET_WM_STATE").contains("_NET_WM_STATE_SKIP_TASKBAR"));

  // A simple click on the strip leaves the window; pressing and moving drags it.
  const QPoint before = position(window);
  click(before + QPoint(200, 12));
  QTest::qWait(300);
  EXPECT_EQ(position(window), before);
  xdotool({"mousemove", QString::number(before.x() + 200), QString::number(before.y() + 12),
           "mousedown", "1"});
  for (int step = 1; step <= 10; ++step) {
    xdotool({"mousemove", QString::number(before.x() + 200 + 10 * step),
             QString::number(before.y() + 12 + 5 * step)});
  }
  QTest::qWait(300);
  xdotool({"mouseup", "1"});
  // The window manager under Xvfb misses the synthetic release; Return ends its move.
  QTest::qWait(200);
  xdotool({"key", "Return"});
  EXPECT_TRUE(QTest::qWaitFor([&] { return position(window) != before; }))
      << "still at " << before.x() << "," << before.y();

  // In the regular mode a left click on the icon opens the menu; its Quit ends the program.
  const QPoint quit = program.menuItem(icon, "Quit");
  ASSERT_FALSE(quit.isNull());
  click(quit);
  ASSERT_TRUE(program.process().waitForFinished(20000));
  EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.process().exitCode(), 0);
}

TEST(WindowDesktopTest, TheTrayWindowHasNoTaskbarEntryAndTheIconTogglesIt) {
  WindowProgram program;
  const QString window = program.window();
  const QRect icon = program.trayIcon();
  ASSERT_TRUE(QTest::qWaitFor([&] { return visible(window); }));

  program.send("enter-tray");
  const QString state = xprop(window, "_NET_WM_STATE");
  EXPECT_TRUE(state.contains("_NET_WM_STATE_SKIP_TASKBAR")) << state.toStdString();
  EXPECT_TRUE(visible(window));

  // Visible and focused: a click on the icon hides it; the next one brings it back.
  ASSERT_TRUE(QTest::qWaitFor([&] { return xdotool({"getactivewindow"}) == window; }));
  program.drain();
  click(icon.center());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !visible(window); }));
  // Once the program knows it lost the focus, the icon brings the window back.
  program.waitFor("focus 0");
  click(icon.center());
  EXPECT_TRUE(QTest::qWaitFor([&] { return visible(window); }));
  EXPECT_TRUE(xprop(window, "_NET_WM_STATE").contains("_NET_WM_STATE_SKIP_TASKBAR"));

  program.send("leave-tray");
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return !xprop(window, "_NET_WM_STATE").contains("_NET_WM_STATE_SKIP_TASKBAR"); }));
  EXPECT_TRUE(visible(window));
}

TEST(WindowDesktopTest, ToggleWindowHidesTheWindowThatHadTheFocusWhenTheMenuOpened) {
  WindowProgram program;
  const QString window = program.window();
  const QRect icon = program.trayIcon();
  ASSERT_TRUE(QTest::qWaitFor([&] { return visible(window); }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return xdotool({"getactivewindow"}) == window; }));

  const QPoint toggle = program.menuItem(icon, "Toggle_Window");
  ASSERT_FALSE(toggle.isNull());
  click(toggle);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !visible(window); }));
  // Hidden, the same item brings it back.
  click(program.menuItem(icon, "Toggle_Window"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return visible(window); }));
}

TEST(WindowDesktopTest, TheShownTrayWindowKeepsItsMenuAndQuitEndsTheProgram) {
  WindowProgram program;
  const QString window = program.window();
  const QRect icon = program.trayIcon();
  ASSERT_TRUE(QTest::qWaitFor([&] { return visible(window); }));
  program.send("enter-tray");
  ASSERT_TRUE(QTest::qWaitFor([&] { return xdotool({"getactivewindow"}) == window; }));

  // A right click on the icon opens the menu over the shown tray window, which stays.
  const QPoint quit = program.menuItem(icon, "Quit");
  ASSERT_FALSE(quit.isNull()) << "no menu";
  QTest::qWait(500);
  EXPECT_TRUE(visible(window));
  click(quit);
  ASSERT_TRUE(program.process().waitForFinished(20000));
  EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.process().exitCode(), 0);
}

TEST(WindowDesktopTest, QuitEndsTheProgramWhenTheTrayWindowIsHidden) {
  WindowProgram program({"--tray"});
  const QRect icon = program.trayIcon();
  const QPoint quit = program.menuItem(icon, "Quit");
  ASSERT_FALSE(quit.isNull());
  click(quit);
  ASSERT_TRUE(program.process().waitForFinished(20000));
  EXPECT_EQ(program.process().exitCode(), 0);
}

// The watcher a StatusNotifierItem host (a panel that draws tray items and their menus itself,
// over D-Bus) runs; Qt's icon registers with it when it is there.
class FakeStatusNotifierWatcher : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
  Q_PROPERTY(int ProtocolVersion READ protocolVersion)
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)

 public:
  bool hostRegistered() const { return true; }
  int protocolVersion() const { return 0; }
  QStringList registeredItems() const { return items; }

  QStringList items;

 public slots:
  void RegisterStatusNotifierItem(const QString& service) { items << service; }
  void RegisterStatusNotifierHost(const QString&) {}

 signals:
  void StatusNotifierItemRegistered(const QString& service);
  void StatusNotifierItemUnregistered(const QString& service);
  void StatusNotifierHostRegistered();
};

// A call to the program over the bus; its reply, or the error.
QString gdbus(const QString& service, const QString& path, const QString& method,
              const QStringList& arguments = {}) {
  QProcess call;
  call.setProcessChannelMode(QProcess::MergedChannels);
  call.start("gdbus", QStringList{"call", "--session", "--dest", service, "--object-path", path,
                                  "--method", method} +
                          arguments);
  EXPECT_TRUE(call.waitForFinished(30000)) << method.toStdString();
  return QString::fromUtf8(call.readAll()).trimmed();
}

// Such a host gets the menu from the icon over D-Bus (dbusmenu) and draws it itself; choosing
// Quit there ends the program.
TEST(WindowDesktopTest, AStatusNotifierHostGetsTheMenuAndItsQuitEndsTheProgram) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  FakeStatusNotifierWatcher watcher;
  ASSERT_TRUE(
      bus.registerObject("/StatusNotifierWatcher", &watcher, QDBusConnection::ExportAllContents));
  ASSERT_TRUE(bus.registerService("org.kde.StatusNotifierWatcher"));

  // The program asks the watcher as it starts: the test's event loop must answer meanwhile.
  WindowProgram program;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.items.isEmpty(); }, 30000))
      << "the icon never registered";
  // "org.kde.StatusNotifierItem-PID-N", or a bus name with the item's path after it.
  QString service = watcher.items.front();
  QString itemPath = QStringLiteral("/StatusNotifierItem");
  if (const qsizetype slash = service.indexOf('/'); slash > 0) {
    itemPath = service.mid(slash);
    service = service.left(slash);
  }
  const QString menuProperty = gdbus(service, itemPath, "org.freedesktop.DBus.Properties.Get",
                                     {"org.kde.StatusNotifierItem", "Menu"});
  const QString menuPath =
      QRegularExpression("objectpath '([^']+)'").match(menuProperty).captured(1);
  ASSERT_FALSE(menuPath.isEmpty()) << menuProperty.toStdString();

  const QString layout =
      gdbus(service, menuPath, "com.canonical.dbusmenu.GetLayout", {"0", "int32 -1", "[]"});
  const qsizetype toggle = layout.indexOf("'label': <'Toggle Window'>");
  const qsizetype preferences = layout.indexOf("'label': <'Preferences'>");
  const qsizetype quitAt = layout.indexOf("'label': <'Quit'>");
  EXPECT_GE(toggle, 0) << layout.toStdString();
  EXPECT_GT(preferences, toggle) << layout.toStdString();
  EXPECT_GT(quitAt, preferences) << layout.toStdString();

  // Each item is "(ID, {properties}, [children])": the id of the one labelled Quit.
  const QRegularExpressionMatch quit =
      QRegularExpression("\\((\\d+), \\{[^}]*'label': <'Quit'>").match(layout);
  ASSERT_TRUE(quit.hasMatch()) << layout.toStdString();
  gdbus(service, menuPath, "com.canonical.dbusmenu.Event",
        {quit.captured(1), "clicked", "<0>", "0"});
  ASSERT_TRUE(program.process().waitForFinished(20000)) << "still running";
  EXPECT_EQ(program.process().exitCode(), 0);

  bus.unregisterService("org.kde.StatusNotifierWatcher");
  bus.unregisterObject("/StatusNotifierWatcher");
}

}  // namespace
}  // namespace meridale

#include "window_desktop_test.moc"
