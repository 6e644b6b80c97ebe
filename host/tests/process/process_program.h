#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>

#include <test_support/desktop_program.h>

#include <signal.h>

namespace meridale::process {

using testing::closeByKeys;
using testing::runTool;
using testing::UnlockedKeyring;

// What the first frame's trace line starts with.
inline constexpr QByteArrayView kFirstFrame = "startup: first frame ";

// How one start is made.
struct StartOptions {
  QStringList arguments;
  // Put in front of the program (a command that ends by running it, its own pid kept).
  QStringList wrapper;
  // Added to the test's environment.
  QList<std::pair<QString, QString>> environment;
};

// One start of the built program under a home of the test's: its data, settings and log in that
// home, its output read by the test.
class Meridale {
 public:
  explicit Meridale(const QString& home, const StartOptions& options = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home);
    environment.remove("XDG_DATA_HOME");
    environment.remove("XDG_CONFIG_HOME");
    environment.remove("XDG_STATE_HOME");
    environment.insert("MERIDALE_STARTUP_TRACE", "1");
    for (const auto& [name, value] : options.environment) environment.insert(name, value);
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    QStringList command = options.wrapper;
    command << QStringLiteral(MERIDALE_PROGRAM) << options.arguments;
    process_.start(command.takeFirst(), command);
    EXPECT_TRUE(process_.waitForStarted());
  }
  ~Meridale() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished();
    }
  }
  Meridale(const Meridale&) = delete;
  Meridale& operator=(const Meridale&) = delete;

  // Waits for `text` on the program's output; false when the program ends or `ms` pass first.
  bool waitForOutput(const QByteArray& text, int ms = 120000) {
    QElapsedTimer waited;
    waited.start();
    // What the event loop read meanwhile (a wait of the test's) is in the buffer already.
    out_ += process_.readAll();
    while (!out_.contains(text) && waited.elapsed() < ms && running()) {
      process_.waitForReadyRead(200);
      out_ += process_.readAll();
      QCoreApplication::processEvents();
    }
    out_ += process_.readAll();
    return out_.contains(text);
  }
  bool waitForFirstFrame(int ms = 120000) { return waitForOutput(kFirstFrame.toByteArray(), ms); }
  // Waits for the end; the exit code, -1 when it did not end in `ms`, -2 when a signal ended it.
  int waitForExit(int ms = 30000) {
    QElapsedTimer waited;
    waited.start();
    while (running() && waited.elapsed() < ms) {
      if (process_.waitForFinished(200)) break;
      QCoreApplication::processEvents();
    }
    out_ += process_.readAll();
    if (running()) return -1;
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -2;
  }
  bool running() const { return process_.state() != QProcess::NotRunning; }
  qint64 pid() const { return process_.processId(); }
  const QByteArray& output() const { return out_; }
  std::string log() const { return out_.toStdString(); }

  // The program's visible windows (ids), its window, tray icon and menus among them.
  QStringList visibleWindows() const {
    return runTool("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid())})
        .split(u'\n', Qt::SkipEmptyParts);
  }
  // A window's size on the screen, from the window system.
  static QSize windowSize(const QString& window) {
    // "Window N\n  Position: X,Y (screen: 0)\n  Geometry: WxH"
    const QString out = runTool("xdotool", {"getwindowgeometry", window});
    const QStringList wh = out.mid(out.indexOf("Geometry: ") + 10).trimmed().split(u'x');
    return {wh.value(0).toInt(), wh.value(1).toInt()};
  }
  // The largest of the program's visible windows (not its tray icon); empty when none.
  QString mainWindow() const {
    QString largest;
    int area = 64 * 64;
    for (const QString& window : visibleWindows()) {
      const QSize size = windowSize(window);
      if (size.width() * size.height() > area) {
        area = size.width() * size.height();
        largest = window;
      }
    }
    return largest;
  }
  // Waits until the program shows its window; its id, empty when none came.
  QString waitForWindow(int ms = 60000) const {
    QString window;
    (void)QTest::qWaitFor(
        [&] {
          window = mainWindow();
          return !window.isEmpty();
        },
        ms);
    return window;
  }
  // Keys typed into the program's window, activated first as a user's click would.
  void keys(const QString& keys) {
    const QString window = waitForWindow();
    ASSERT_FALSE(window.isEmpty()) << "no window of " << pid();
    runTool("xdotool", {"windowactivate", "--sync", window, "key", "--clearmodifiers", keys});
  }
  // Closes the program's visible window through the window manager (its close key).
  void closeWindow() {
    const QString window = waitForWindow();
    ASSERT_FALSE(window.isEmpty()) << "no window of " << pid();
    closeByKeys(window, [&] { return !running(); });
  }
  // Quits the program by its quit key and gives its exit code; the key is pressed again while
  // its window stays up, when a busy desktop let the press go elsewhere (a keyring's prompt that
  // came up meanwhile, say).
  int quitByKeys() {
    for (int attempt = 0; attempt < 3; ++attempt) {
      keys(QStringLiteral("ctrl+q"));
      if (::testing::Test::HasFatalFailure()) return -1;
      if (QTest::qWaitFor([&] { return !running() || mainWindow().isEmpty(); }, 15000)) break;
    }
    return waitForExit();
  }
  void signal(int number) { ::kill(static_cast<pid_t>(pid()), number); }

 private:
  QProcess process_;
  QByteArray out_;
};

// Whether the process `pid` (not a child of the test's) has ended: gone, or a zombie.
inline bool processEnded(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray line = stat.readAll();
  const qsizetype after = line.lastIndexOf(')');
  return after < 0 || line.mid(after + 2, 1) == "Z";
}

}  // namespace meridale::process
