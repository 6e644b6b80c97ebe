#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtGlobal>

#include "host/command_line.h"
#include "host/host.h"
#include "host/scene_graph_choice.h"
#include "host/version.h"
#include "host/window_geometry.h"

namespace meridale {
namespace {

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
    EXPECT_EQ(commandLineArgumentsUtf8(static_cast<int>(c.argv.size()), c.argv.data()), c.expected);
  }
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
    EXPECT_EQ(scaledWindowGeometry({10, 10}, {1280, 720}, c.dpi), c.expected) << c.dpi;
  }
}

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

TEST(VersionTest, TheProgramCarriesItsProductVersion) {
  EXPECT_STREQ(kProductVersion, "2.1.0+73");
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

ProgramRun runProgram(const QString& module, const QStringList& arguments) {
  QTemporaryDir folder;
  const QString program = folder.filePath("meridale");
  EXPECT_TRUE(QFile::copy(MERIDALE_PROGRAM, program));
  if (!module.isEmpty()) {
    EXPECT_TRUE(QDir(folder.path()).mkdir("data"));
    EXPECT_TRUE(QFile::copy(module, folder.filePath("data/app.so")));
  }
  QProcess process;
  process.start(program, arguments);
  EXPECT_TRUE(process.waitForFinished(60000));
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

TEST(ProgramTest, EndsWithOneAndTheMessageWhenTheModuleCannotStart) {
  for (const QString& module : {QString(), QString(MERIDALE_TEST_MODULE)}) {
    const ProgramRun run = runProgram(module, {"refuse"});
    EXPECT_EQ(run.exitCode, 1) << module.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("Failed to create view controller.\n")) << run.err.toStdString();
  }
}

TEST(ProgramTest, HandsItsArgumentsToTheModuleAndEndsWithZeroWhateverTheLoopsCode) {
  const ProgramRun run = runProgram(MERIDALE_TEST_MODULE, {"exit-3", "", "zürich"});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains("arguments:exit-3||zürich")) << run.out.toStdString();
}

}  // namespace
}  // namespace meridale
