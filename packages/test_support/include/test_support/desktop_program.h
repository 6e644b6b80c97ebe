#pragma once

#include <gtest/gtest.h>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>

namespace meridale::testing {

// Runs a command-line tool (xprop, xdotool, …) to its end and gives its output, trimmed.
inline QString runTool(const QString& tool, const QStringList& arguments) {
  QProcess process;
  process.start(tool, arguments);
  EXPECT_TRUE(process.waitForFinished(30000))
      << tool.toStdString() << ' ' << arguments.join(' ').toStdString();
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Whether the window `window` (an X window id) is mapped and viewable.
inline bool windowShown(const QString& window) {
  return runTool("xwininfo", {"-id", window}).contains("Map State: IsViewable");
}

// Closes `window` by the window manager's close key, pressed again while the window stays up (up
// to three times): a press can go elsewhere on a busy desktop, and one made while the window
// manager is still taking in a window that has just come up never reaches the program (it gets
// no close at all). `ended` tells when the program has ended meanwhile.
inline void closeByKeys(const QString& window, const std::function<bool()>& ended) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    runTool("xdotool", {"windowactivate", "--sync", window, "key", "--clearmodifiers", "alt+F4"});
    if (QTest::qWaitFor([&] { return ended() || !windowShown(window); }, 10000)) return;
  }
}

// The desktop's keyring with its login collection unlocked under `home`, as a desktop session
// has it after login: what the program asks of it raises no prompt (a prompt grabs the keyboard
// and the pointer, and the clicks and keys of a test go nowhere while it shows).
class UnlockedKeyring {
 public:
  explicit UnlockedKeyring(const QString& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home);
    daemon_.setProcessEnvironment(environment);
    // In place of one that an earlier start brought up on demand, with no login collection.
    daemon_.start("gnome-keyring-daemon",
                  {"--foreground", "--replace", "--components=secrets", "--unlock"});
    if (!daemon_.waitForStarted()) return;
    daemon_.write("login-password\n");
    daemon_.closeWriteChannel();
    const QString ours = QStringLiteral("uint32 %1").arg(daemon_.processId());
    started_ = QTest::qWaitFor(
        [&] {
          return runTool("dbus-send", {"--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                       "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus.GetConnectionUnixProcessID",
                                       "string:org.freedesktop.secrets"})
              .endsWith(ours);
        },
        20000);
  }
  ~UnlockedKeyring() {
    daemon_.kill();
    daemon_.waitForFinished();
  }
  UnlockedKeyring(const UnlockedKeyring&) = delete;
  UnlockedKeyring& operator=(const UnlockedKeyring&) = delete;
  // Whether it owns the secret service's name on the session bus (not another keyring).
  bool started() const { return started_; }

 private:
  QProcess daemon_;
  bool started_ = false;
};

// A program a desktop test drives, which reports what it did as lines on its output ("window
// 0x…"); its errors go to the test's. Killed when the test is done with it.
class DesktopProgram {
 public:
  DesktopProgram(const QString& program, const QStringList& arguments) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(program, arguments);
    EXPECT_TRUE(process_.waitForStarted()) << program.toStdString();
  }
  ~DesktopProgram() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished();
    }
  }
  DesktopProgram(const DesktopProgram&) = delete;
  DesktopProgram& operator=(const DesktopProgram&) = delete;

  // The rest of the next report line that starts with `prefix`; empty, and a failure, when none
  // comes within 20 s.
  QString waitFor(const QString& prefix) {
    while (true) {
      while (process_.canReadLine()) {
        const QString line = QString::fromUtf8(process_.readLine()).trimmed();
        if (line.startsWith(prefix)) return line.mid(prefix.size()).trimmed();
      }
      if (!process_.waitForReadyRead(20000)) {
        ADD_FAILURE() << "no " << prefix.toStdString();
        return {};
      }
    }
  }

  QProcess& process() { return process_; }

 private:
  QProcess process_;
};

}  // namespace meridale::testing
