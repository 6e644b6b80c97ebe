#include <gtest/gtest.h>
#include <QProcess>
#include <QQuickWindow>
#include <QTest>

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
}

TEST(HostWindowTest, TheProgramShowsItsWindowAndEndsWithZeroWhenItIsClosed) {
  QProcess program;
  program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  program.start(MERIDALE_PROGRAM, {});
  ASSERT_TRUE(program.waitForStarted());

  const QStringList found = xdotool({"search", "--sync", "--onlyvisible", "--name", "^Meridale$"});
  ASSERT_EQ(found.size(), 1);
  const QStringList geometry = xdotool({"getwindowgeometry", found.front()});
  EXPECT_TRUE(geometry.filter("Geometry: 1280x720").size() == 1)
      << geometry.join('\n').toStdString();

  // Closed through the window manager, as a user would.
  xdotool({"windowactivate", "--sync", found.front(), "key", "--clearmodifiers", "alt+F4"});
  ASSERT_TRUE(program.waitForFinished(30000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
}

}  // namespace
}  // namespace meridale
