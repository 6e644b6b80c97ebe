// The ways out of the program as a user or the desktop takes them, each ending the process with
// the code the program defines; and a start that cannot open its data, which says why in its
// window and in the log the user can find.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRect>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <box_store/box.h>
#include <box_store/box_store.h>

#include <signal.h>
#include <unistd.h>

#include "process_program.h"

namespace meridale {
namespace {

using process::Meridale;
using process::runTool;

// Ctrl+Q in the window, and the signals a session's end (SIGTERM) and a terminal's Ctrl+C
// (SIGINT) send: each a clean end with 0, as Quit is.
TEST(QuitJourney, CtrlQAndTheEndingSignalsEndTheProgramWithZero) {
  struct Case {
    const char* what;
    std::optional<int> signal;  // none: Ctrl+Q
  };
  for (const Case& c :
       {Case{"Ctrl+Q", std::nullopt}, Case{"SIGTERM", SIGTERM}, Case{"SIGINT", SIGINT}}) {
    SCOPED_TRACE(c.what);
    QTemporaryDir home;
    process::UnlockedKeyring keyring(home.path());
    ASSERT_TRUE(keyring.started()) << "the keyring did not start";
    Meridale meridale(home.path());
    ASSERT_TRUE(meridale.waitForFirstFrame()) << meridale.log();
    int code = -1;
    if (c.signal) {
      meridale.signal(*c.signal);
      code = meridale.waitForExit();
    } else {
      code = meridale.quitByKeys();
    }
    EXPECT_EQ(code, 0) << meridale.log();
  }
}

// The tray icon of the program whose class is Meridale: small, on the tray host.
std::optional<QRect> trayIcon() {
  for (const QString& id : runTool("xdotool", {"search", "--onlyvisible", "--class", "^Meridale$"})
                               .split(u'\n', Qt::SkipEmptyParts)) {
    const QString out = runTool("xdotool", {"getwindowgeometry", id});
    const qsizetype at = out.indexOf("Position: ") + 10;
    const QStringList xy = out.mid(at, out.indexOf(' ', at) - at).split(u',');
    const QSize size = Meridale::windowSize(id);
    if (size.width() <= 64 && size.height() <= 64)
      return QRect(QPoint(xy.value(0).toInt(), xy.value(1).toInt()), size);
  }
  return std::nullopt;
}

void clickAt(QPoint at, int button) {
  runTool("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.2",
                      "click", QString::number(button)});
}

// Set to live in the tray: it starts hidden; its window, opened from the icon and hidden by it
// again, was its last visible window, and the program runs on with its icon; the tray menu's
// Quit ends it with 0.
TEST(QuitJourney, TheTrayProgramOutlivesItsWindowAndEndsByTheTrayMenusQuit) {
  QTemporaryDir home;
  process::UnlockedKeyring keyring(home.path());
  ASSERT_TRUE(keyring.started()) << "the keyring did not start";
  {
    QDir().mkpath(home.filePath(".local/share/Meridale"));
    auto boxes = BoxStore::open(home.filePath(".local/share/Meridale/boxes.sqlite"));
    boxes->openBox("settings").put("show_in_system_tray", true);
    boxes->openBox("settings").put("should_preserve_window_position", false);
    boxes->openBox("general").put("is_first_run", false);
  }
  Meridale meridale(home.path());
  std::optional<QRect> icon;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (icon = trayIcon()).has_value(); }, 120000))
      << "no tray icon " << meridale.log();
  EXPECT_TRUE(meridale.mainWindow().isEmpty()) << "the tray program showed its window";

  clickAt(icon->center(), 1);
  ASSERT_FALSE(meridale.waitForWindow(30000).isEmpty()) << "the icon did not open the window";
  QTest::qWait(1000);
  clickAt(icon->center(), 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return meridale.mainWindow().isEmpty(); }, 30000))
      << "the window stayed";
  QTest::qWait(2000);
  ASSERT_TRUE(meridale.running()) << "hiding the tray window ended the program " << meridale.log();
  ASSERT_TRUE((icon = trayIcon()).has_value()) << "the tray icon went";

  // The menu, clicked for again when a window that came up meanwhile (the keyring's prompt)
  // took the click.
  const qsizetype before = meridale.visibleWindows().size();
  bool menu = false;
  for (int attempt = 0; attempt < 3 && !menu; ++attempt) {
    clickAt(icon->center(), 3);
    menu = QTest::qWaitFor([&] { return meridale.visibleWindows().size() > before; }, 15000);
  }
  ASSERT_TRUE(menu) << "no menu";
  // The menu's last entry is Quit.
  runTool("xdotool", {"key", "Up", "sleep", "0.2", "key", "Return"});
  EXPECT_EQ(meridale.waitForExit(), 0) << meridale.log();
}

// A data folder that cannot be written (a read-only disk, a folder of another user's): the
// window says so and names the folder, the log in the state folder names the cause, and the
// program ends with 0 when that window is closed.
TEST(StartFailureJourney, AnUnwritableDataFolderIsNamedInTheWindowAndTheLog) {
  QTemporaryDir home;
  const QString data = home.filePath(".local/share/Meridale");
  ASSERT_TRUE(QDir().mkpath(data));
  process::StartOptions options;
  if (::geteuid() == 0) {
    // Permissions do not hold root back: the folder is mounted read-only for the program alone.
    options.wrapper = {"unshare",
                       "-m",
                       "--propagation",
                       "private",
                       "sh",
                       "-c",
                       "mount --bind -o ro \"$RO\" \"$RO\" && exec \"$@\"",
                       "sh"};
    options.environment = {{"RO", data}};
  } else {
    ASSERT_TRUE(QFile::setPermissions(data, QFile::ReadOwner | QFile::ExeOwner));
  }
  {
    Meridale meridale(home.path(), options);
    ASSERT_FALSE(meridale.waitForWindow(120000).isEmpty()) << meridale.log();
    // The cause as the system gave it, with the file it could not make there.
    const QByteArray cause = ::geteuid() == 0 ? "Read-only file system" : "Permission denied";
    const QString logFile = home.filePath(".local/state/meridale/meridale.log");
    QByteArray log;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          QFile file(logFile);
          log = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
          return log.contains("Showing the startup failure screen");
        },
        60000))
        << "log: " << log.toStdString() << "\noutput: " << meridale.log();
    const qsizetype failure = log.indexOf("Showing the startup failure screen");
    EXPECT_TRUE(log.mid(failure).contains(cause)) << log.toStdString();
    EXPECT_TRUE(log.mid(failure).contains((data + u'/').toUtf8())) << log.toStdString();
    meridale.closeWindow();
    EXPECT_EQ(meridale.waitForExit(), 0) << meridale.log();
  }
  QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace
}  // namespace meridale
