#include <firebase_testing/emulators.h>
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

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
  QProcess xdotool;
  xdotool.start("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^Meridale$",
                            "windowactivate", "--sync", "key", "--clearmodifiers", "alt+F4"});
  ASSERT_TRUE(xdotool.waitForFinished(30000));
  ASSERT_TRUE(program.waitForFinished(30000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
}

}  // namespace
}  // namespace meridale
