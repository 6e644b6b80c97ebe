/*
 * Tests the host from the inside out: pure functions run against tables of cases, then code that
 * reads files, resources or the environment, then a Host started in the test process, and last the
 * built program as a child process. The tests that start something load a small test module, which
 * reports what it was given and takes its first argument as a command. Child processes go through
 * runProgram, which gives back the exit code and both output streams.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QWindow>
#include <QtGlobal>

#include "host/command_line.h"
#include "host/host.h"
#include "host/scene_graph_choice.h"
#include "host/version.h"
#include "host/window_geometry.h"

namespace meridale {
namespace {

// The program's name is dropped, and an argument that is not valid UTF-8 becomes an empty string
// instead of vanishing, so later ones keep their place: "\x80", "zürich" gives "", "zürich".
TEST(CommandLineTest, ArgumentsAfterTheProgramKeepCountAndOrder) {
  struct Case {
    std::vector<const char*> argv;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{"meridale"}, {}},
      {{"meridale", "--tray"}, {"--tray"}},
      // A lone surrogate encoded as UTF-8 (ED A0 80) and a stray continuation byte are invalid.
      {{"meridale", "word", "", "\xED\xA0\x80"}, {"word", "", ""}},
      {{"meridale", "\x80", "zürich"}, {"", "zürich"}},
  };
  for (const Case& c : cases) {
    // This argv has no closing null pointer, so the count alone marks its end; it includes the
    // program's name.
    EXPECT_EQ(commandLineArgumentsUtf8(static_cast<int>(c.argv.size()), c.argv.data()), c.expected);
  }
}

TEST(CommandLineTest, OptionsAreReadBeforeAnythingStarts) {
  using Action = CommandLineRequest::Action;
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    std::string refused;
  };
  const Case cases[] = {
      {{}, Action::run, ""},
      {{"--reminders"}, Action::run, ""},
      {{"--self-test"}, Action::run, ""},
      // The application's own words, and Qt's options with their values, pass.
      {{"word", "", "-", "zürich"}, Action::run, ""},
      {{"-platform", "offscreen", "--style=Fusion", "-session", "--help", "-reverse"},
       Action::run,
       ""},
      {{"--help"}, Action::help, ""},
      {{"-h", "--version"}, Action::help, ""},
      {{"--version", "--reminders"}, Action::version, ""},
      {{"--tray"}, Action::refuse, "--tray"},
      {{"-x"}, Action::refuse, "-x"},
      {{"--versions"}, Action::refuse, "--versions"},
      // An unknown option wins, so a typo is never taken for a start.
      {{"--help", "--hepl"}, Action::refuse, "--hepl"},
      // After "--" everything is the application's.
      {{"--", "--tray"}, Action::run, ""},
  };
  for (const Case& c : cases) {
    const CommandLineRequest request = readCommandLine(c.arguments);
    EXPECT_EQ(request.action, c.action) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(request.refused, c.refused) << ::testing::PrintToString(c.arguments);
  }
}

TEST(ModulePathTest, TheBuildTreesModuleElseTheInstalledOne) {
  QTemporaryDir root;
  ASSERT_TRUE(QDir(root.path()).mkpath("usr/bin"));
  const QString bin = root.filePath("usr/bin");
  // usr/lib was not created, so the installed path is returned without a check that anything is
  // there.
  EXPECT_EQ(modulePathBeside(bin), root.filePath("usr/lib/meridale/app.so"));
  ASSERT_TRUE(QDir(bin).mkdir("data"));
  QFile module(bin + "/data/app.so");
  // Opening for writing creates the file, still empty: its presence alone makes the build tree's
  // module win.
  ASSERT_TRUE(module.open(QIODevice::WriteOnly));
  EXPECT_EQ(modulePathBeside(bin), bin + "/data/app.so");
}

TEST(WindowGeometryTest, ScalesByTheDpiAndTruncates) {
  struct Case {
    int dpi;
    QRect expected;
  };
  const Case cases[] = {
      {96, {10, 10, 1280, 720}},
      {120, {12, 12, 1600, 900}},  // 12.5 truncates to 12
      {144, {15, 15, 1920, 1080}},
  };
  for (const Case& c : cases) {
    // 96 dpi is scale 1, so 120 is 1.25: the position 10 becomes 12.5 and then 12, while 1280
    // becomes 1600 and 720 becomes 900.
    EXPECT_EQ(scaledWindowGeometry({10, 10}, {1280, 720}, c.dpi), c.expected) << c.dpi;
  }
}

// The software graph needs two things: no choice by the user, and either no GPU device or OpenGL
// forced onto the CPU. A device that is present does not help when software OpenGL is forced
// (false, true, true).
TEST(SceneGraphTest, WithoutAGpuOrWithCpuOpenGlTheSoftwareGraphDraws) {
  struct Case {
    bool overridden;
    bool gpuDevice;
    bool softwareGlForced;
    SceneGraph expected;
  };
  const std::vector<Case> cases{
      {false, false, false, SceneGraph::software},
      {false, true, true, SceneGraph::software},
      {false, true, false, SceneGraph::platformDefault},
      // The user's own choice holds either way.
      {true, false, false, SceneGraph::platformDefault},
      {true, true, true, SceneGraph::platformDefault},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chooseSceneGraph(c.overridden, c.gpuDevice, c.softwareGlForced), c.expected)
        << c.overridden << c.gpuDevice << c.softwareGlForced;
  }
}

TEST(UpdateRequestsTest, SetBeforeTheApplicationAndTakenOutOfTheEnvironmentOnceAWindowExists) {
  constexpr char kName[] = "QT_QPA_UPDATE_IDLE_TIME";
  // A value inherited from the shell would count as the user's and make the first call return
  // false.
  qunsetenv(kName);
  ASSERT_TRUE(settleUpdateRequests());
  EXPECT_EQ(qgetenv(kName), "0");
  QWindow window;
  window.create();
  keepUpdateRequestsSettled(window);
  // Programs started from here get Qt's default.
  EXPECT_FALSE(qEnvironmentVariableIsSet(kName));
  // A value the user set holds, for this program and the ones it starts.
  qputenv(kName, "7");
  // A value already there makes this return false, and the call after it has to leave the 7 alone,
  // although the same call removed the host's own 0 before.
  EXPECT_FALSE(settleUpdateRequests());
  keepUpdateRequestsSettled(window);
  EXPECT_EQ(qgetenv(kName), "7");
  // The environment belongs to the whole test process, and runProgram passes it on to the programs
  // it starts.
  qunsetenv(kName);
}

// A new product version has to be entered here twice and in the --version rows of the program test
// below.
TEST(VersionTest, TheProgramCarriesItsProductVersion) {
  EXPECT_STREQ(kProductVersion, "2.1.0+73");
  EXPECT_EQ(commandLineVersion(), "Meridale 2.1.0+73\n");
}

TEST(UpdateKeyTest, TheProgramCarriesThePublicUpdateKey) {
  QFile key(QStringLiteral(":/meridale/update_public_key.pem"));
  ASSERT_TRUE(key.open(QIODevice::ReadOnly));
  EXPECT_TRUE(key.readAll().startsWith("-----BEGIN PUBLIC KEY-----"));
}

TEST(HostTest, StartsTheModuleWithItsArgumentsAndTheWindowHidden) {
  HostOptions options;
  options.modulePath = MERIDALE_TEST_MODULE;
  options.arguments = {"word", ""};
  Host host(std::move(options));
  ASSERT_TRUE(host.start());

  QQuickWindow* window = host.window();
  EXPECT_EQ(window->property("entryArguments").toStringList(), (QStringList{"word", ""}));
  // A property never set would read as false too; the arguments checked above show that the module
  // did run.
  EXPECT_FALSE(window->property("visibleAtEntry").toBool());
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->title(), "Meridale");
}

// The program itself, copied into a folder of its own with the given module as data/app.so.
struct ProgramRun {
  int exitCode = -1;
  QString out;
  QString err;
};

// An empty `module` leaves out the data folder altogether, which gives a program without any
// module.
ProgramRun runProgram(
    const QString& module, const QStringList& arguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
  QTemporaryDir folder;
  const QString program = folder.filePath("meridale");
  EXPECT_TRUE(QFile::copy(MERIDALE_PROGRAM, program));
  if (!module.isEmpty()) {
    EXPECT_TRUE(QDir(folder.path()).mkdir("data"));
    EXPECT_TRUE(QFile::copy(module, folder.filePath("data/app.so")));
  }
  // Declared after the folder and so destroyed before it: a program still running after the wait
  // is killed before its files are deleted.
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  EXPECT_TRUE(process.waitForFinished(60000));
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

TEST(ProgramTest, EndsWithOneAndTheMessageWhenTheModuleCannotStart) {
  // The empty path stands for a missing module; the test module is there but returns false for
  // "refuse". Both have to end the same way.
  for (const QString& module : {QString(), QString(MERIDALE_TEST_MODULE)}) {
    const ProgramRun run = runProgram(module, {"refuse"});
    EXPECT_EQ(run.exitCode, 1) << module.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("Failed to create view controller.\n")) << run.err.toStdString();
  }
}

TEST(ProgramTest, HandsItsArgumentsToTheModuleAndEndsWithZeroWhateverTheLoopsCode) {
  // exit-3 makes the module end the event loop with 3, yet the program gives 0. The double bar in
  // the expected output is the empty second argument, joined with |.
  const ProgramRun run = runProgram(MERIDALE_TEST_MODULE, {"exit-3", "", "zürich"});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains("arguments:exit-3||zürich")) << run.out.toStdString();
}

// --help and --version answer without a display (a platform that does not exist would end any
// start) and without reaching the module; an unknown option ends with 2 and says which.
TEST(ProgramTest, AnswersHelpAndVersionAndRefusesUnknownOptionsWithoutStarting) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "no-such-platform");
  struct Case {
    QStringList arguments;
    int exitCode;
    QString out;
    QString err;
  };
  const Case cases[] = {
      {{"--help"}, 0, "Usage: meridale [OPTION]...\n", ""},
      {{"-h", "word"}, 0, "Usage: meridale [OPTION]...\n", ""},
      {{"--version"}, 0, "Meridale 2.1.0+73\n", ""},
      {{"--reminders", "--version"}, 0, "Meridale 2.1.0+73\n", ""},
      {{"--frobnicate"}, 2, "", "meridale: unknown option '--frobnicate'\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = runProgram(MERIDALE_TEST_MODULE, c.arguments, environment);
    const std::string what = c.arguments.join(' ').toStdString();
    EXPECT_EQ(run.exitCode, c.exitCode) << what << run.err.toStdString();
    // Nothing more than the answer: an empty one means no output at all.
    const auto begins = [](const QString& text, const QString& start) {
      // Only the beginning is compared, so the help text below its usage line can change without
      // touching the table.
      return start.isEmpty() ? text.isEmpty() : text.startsWith(start);
    };
    EXPECT_TRUE(begins(run.out, c.out)) << what << run.out.toStdString();
    EXPECT_TRUE(begins(run.err, c.err)) << what << run.err.toStdString();
  }
}

}  // namespace
}  // namespace meridale
