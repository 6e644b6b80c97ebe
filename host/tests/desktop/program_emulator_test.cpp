#include <box_store/box.h>
#include <box_store/box_store.h>
#include <firebase_testing/emulators.h>
#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include <test_support/desktop_program.h>

namespace meridale {
namespace {

// The real program, started as a user would with a new home, against the local auth and document
// database emulators on ports of their own: it reaches its first route and draws it.
TEST(ProgramEmulatorTest, TheProgramStartsAgainstTheEmulatorsAndDrawsItsFirstRoute) {
  testing::AuthEmulator auth;
  testing::FirestoreEmulator firestore;
  auth.start();
  firestore.start();

  QTemporaryDir home;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("HOME", home.path());
  environment.remove("XDG_DATA_HOME");
  environment.remove("XDG_CONFIG_HOME");
  environment.insert("MERIDALE_AUTH_EMULATOR_HOST", QString::fromStdString(auth.host()));
  environment.insert("MERIDALE_FIRESTORE_EMULATOR_HOST", QString::fromStdString(firestore.host()));
  environment.insert("MERIDALE_STARTUP_TRACE", "1");
  QProcess program;
  program.setProcessEnvironment(environment);
  program.setProcessChannelMode(QProcess::MergedChannels);
  program.start(MERIDALE_PROGRAM, {});
  ASSERT_TRUE(program.waitForStarted());

  QByteArray out;
  QElapsedTimer waited;
  waited.start();
  while (!out.contains("startup: first frame ") && waited.elapsed() < 120000 &&
         program.state() == QProcess::Running) {
    if (program.waitForReadyRead(1000)) out += program.readAll();
  }
  out += program.readAll();
  // A new home with the services reachable: signed out, past the store's start, on a first route.
  EXPECT_TRUE(out.contains("startup: store ")) << out.toStdString();
  EXPECT_TRUE(out.contains("startup: route /")) << out.toStdString();
  EXPECT_TRUE(out.contains("startup: first frame /")) << out.toStdString();

  // Closed through the window manager, as a user would: the program ends cleanly.
  const QString window =
      testing::runTool("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^Meridale$"});
  ASSERT_FALSE(window.isEmpty());
  testing::closeByKeys(window.section(u'\n', 0, 0),
                       [&] { return program.state() == QProcess::NotRunning; });
  ASSERT_TRUE(program.waitForFinished(30000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
}

// `meridale --self-test` in a new home: once started, the program makes every view type of its
// module and every page of its route table under the services it provided, says what it made
// and ends. A view asking for a service the program never provided would have aborted it.
TEST(ProgramEmulatorTest, TheSelfTestMakesEveryViewAndPageUnderTheProgramsServices) {
  testing::AuthEmulator auth;
  testing::FirestoreEmulator firestore;
  auth.start();
  firestore.start();

  QTemporaryDir home;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("HOME", home.path());
  environment.remove("XDG_DATA_HOME");
  environment.remove("XDG_CONFIG_HOME");
  environment.insert("MERIDALE_AUTH_EMULATOR_HOST", QString::fromStdString(auth.host()));
  environment.insert("MERIDALE_FIRESTORE_EMULATOR_HOST", QString::fromStdString(firestore.host()));
  QProcess program;
  program.setProcessEnvironment(environment);
  program.setProcessChannelMode(QProcess::MergedChannels);
  program.start(MERIDALE_PROGRAM, {"--self-test"});
  ASSERT_TRUE(program.waitForStarted());
  ASSERT_TRUE(program.waitForFinished(240000));
  const QString out = QString::fromUtf8(program.readAll());
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << out.toStdString();
  EXPECT_EQ(program.exitCode(), 0) << out.toStdString();
  // The home page, the settings pages and the first-run pages among what it made.
  static const QRegularExpression made("self-test: made (\\d+) views and (\\d+) pages");
  const QRegularExpressionMatch match = made.match(out);
  ASSERT_TRUE(match.hasMatch()) << out.toStdString();
  std::printf("%s\n", qPrintable(out.mid(match.capturedStart()).section(u'\n', 0, 0)));
  EXPECT_GT(match.captured(1).toInt(), 100) << out.toStdString();
  EXPECT_GT(match.captured(2).toInt(), 15) << out.toStdString();
}

QString xdotool(const QStringList& arguments) {
  return testing::runTool("xdotool", arguments);
}

// The program's visible windows with their rectangles: the window, the tray icon (small), the
// tray menu once open.
std::vector<std::pair<QString, QRect>> programWindows() {
  std::vector<std::pair<QString, QRect>> windows;
  for (const QString& id : xdotool({"search", "--onlyvisible", "--class", "^Meridale$"})
                               .split('\n', Qt::SkipEmptyParts)) {
    // "Window N\n  Position: X,Y (screen: 0)\n  Geometry: WxH"
    const QString out = xdotool({"getwindowgeometry", id});
    const qsizetype at = out.indexOf("Position: ") + 10;
    const QStringList xy = out.mid(at, out.indexOf(' ', at) - at).split(',');
    const QStringList wh = out.mid(out.indexOf("Geometry: ") + 10).trimmed().split('x');
    windows.emplace_back(id, QRect(xy.value(0).toInt(), xy.value(1).toInt(), wh.value(0).toInt(),
                                   wh.value(1).toInt()));
  }
  return windows;
}

std::optional<QRect> trayIcon() {
  for (const auto& [id, rect] : programWindows()) {
    if (rect.width() <= 64 && rect.height() <= 64) return rect;
  }
  return std::nullopt;
}

bool mainWindowShown() {
  for (const auto& [id, rect] : programWindows()) {
    if (rect.width() == 360 && rect.height() == 700) return true;
  }
  return false;
}

void clickAt(QPoint at, int button) {
  xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.2", "click",
           QString::number(button)});
}

// The tray's menu: its Quit ends the program with 0 in the regular window mode and in the tray-
// window mode, with the tray window hidden or shown; a right click on the icon over a shown tray
// window opens the menu and leaves the window.
TEST(ProgramEmulatorTest, QuitInTheTrayMenuEndsTheProgramInEveryMode) {
  testing::AuthEmulator auth;
  testing::FirestoreEmulator firestore;
  auth.start();
  firestore.start();
  struct Case {
    const char* what;
    bool trayMode;
    bool showFirst;
  };
  const Case cases[] = {
      {"regular window", false, false},
      {"tray window, hidden", true, false},
      {"tray window, shown", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir home;
    // The desktop's keyring unlocked as after a login: its prompt would grab the clicks below.
    testing::UnlockedKeyring keyring(home.path());
    ASSERT_TRUE(keyring.started()) << "the keyring did not start";
    if (c.trayMode) {
      QDir().mkpath(home.filePath("Documents/Meridale"));
      auto boxes = BoxStore::open(home.filePath("Documents/Meridale/boxes.sqlite"));
      boxes->openBox("settings").put("show_in_system_tray", true);
      boxes->openBox("settings").put("should_preserve_window_position", false);
      boxes->openBox("general").put("is_first_run", false);
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.remove("XDG_DATA_HOME");
    environment.remove("XDG_CONFIG_HOME");
    environment.insert("MERIDALE_AUTH_EMULATOR_HOST", QString::fromStdString(auth.host()));
    environment.insert("MERIDALE_FIRESTORE_EMULATOR_HOST",
                       QString::fromStdString(firestore.host()));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(MERIDALE_PROGRAM, {});
    ASSERT_TRUE(program.waitForStarted());

    std::optional<QRect> icon;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (icon = trayIcon()).has_value(); }, 60000))
        << "no tray icon";
    if (!c.trayMode) {
      ASSERT_TRUE(QTest::qWaitFor([] { return mainWindowShown(); }, 60000));
    }
    if (c.showFirst) {
      clickAt(icon->center(), 1);
      ASSERT_TRUE(QTest::qWaitFor([] { return mainWindowShown(); }, 20000));
    }
    const std::size_t before = programWindows().size();
    clickAt(icon->center(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return programWindows().size() > before; }, 20000))
        << "no menu";
    if (c.showFirst) {
      EXPECT_TRUE(mainWindowShown());
    }
    // The menu's last item is Quit.
    xdotool({"key", "Up", "sleep", "0.2", "key", "Return"});
    ASSERT_TRUE(program.waitForFinished(30000)) << "still running";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
  }
}

}  // namespace
}  // namespace meridale
