#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

#include <functional>

#include "journey.h"

namespace meridale::journeys {
namespace {

using RobustStartJourney = Journey;

QString dataFolder(const QString& home) {
  return home + QStringLiteral("/.local/share/Meridale");
}

// Random bytes in place of a store; its write-ahead log goes, or it could mend the file.
void fillWithGarbage(const QString& path) {
  QFile::remove(path + "-wal");
  QFile::remove(path + "-shm");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(QByteArray(8192, 'x'));
}

// A start over damaged local files opens on the welcome page, twice, instead of stopping at
// the start-up failure screen; the damaged file is kept beside the fresh one.
TEST_F(RobustStartJourney, DamagedLocalFilesDoNotStopTheStart) {
  struct Case {
    const char* name;
    const char* file;  // in the data folder
    std::function<void(const QString&)> damage;
  };
  const auto garbage = fillWithGarbage;
  const std::vector<Case> cases = {
      {"box store of random bytes", "boxes.sqlite", garbage},
      {"preferences of random bytes", "preferences.sqlite3", garbage},
      {"a folder in place of the box store", "boxes.sqlite",
       [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path + "/inside")); }},
  };
  seedServerConfig();
  const QString data = homePath() + QStringLiteral("/.local/share/Meridale");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(data).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(data));
    const QString path = data + "/" + c.file;
    c.damage(path);
    for (int start = 1; start <= 2; ++start) {
      SCOPED_TRACE(start);
      startProgram();
      ASSERT_FALSE(HasFatalFailure());
      EXPECT_TRUE(waitForPage("WelcomePage"));
      EXPECT_FALSE(named("failureScroll"));
      // The first start tells where the damaged file went; the second has nothing to tell.
      QQuickItem* notice = named("startNoticeText");
      if (start == 1) {
        ASSERT_TRUE(notice);
        const QString text = notice->property("text").toString();
        EXPECT_TRUE(text.contains(QString(c.file) + ".damaged-")) << text.toStdString();
        EXPECT_TRUE(text.contains(data)) << text.toStdString();
        shot(QString(c.name).replace(QChar(' '), QChar('_')));
      } else {
        EXPECT_FALSE(notice) << notice->property("text").toString().toStdString();
      }
      stopProgram();
    }
    const QStringList aside =
        QDir(data).entryList({QString(c.file) + ".damaged-*"}, QDir::Files | QDir::Dirs);
    // Moved aside once: the second start found a sound file.
    EXPECT_EQ(aside.size(), 1) << aside.join(", ").toStdString();
    EXPECT_TRUE(QFileInfo(path).isFile());
  }
  // The data folder is the user's alone.
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(data).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// The notice of a damaged file is told in the user's language, goes when dismissed and is not
// told again; what the user chooses after it is kept in the fresh file.
TEST_F(RobustStartJourney, TheUserIsToldOnceWhatWasSetAside) {
  seedServerConfig();
  const QString data = dataFolder(homePath());
  ASSERT_TRUE(QDir().mkpath(data));
  fillWithGarbage(data + "/boxes.sqlite");

  startProgram();
  ASSERT_FALSE(HasFatalFailure());
  QQuickItem* welcome = waitForPage("WelcomePage");
  ASSERT_TRUE(welcome);
  QQuickItem* notice = waitForNamed("startNoticeText");
  ASSERT_TRUE(notice);
  EXPECT_TRUE(notice->property("text").toString().startsWith("Meridale found boxes.sqlite damaged"))
      << notice->property("text").toString().toStdString();
  shot("told_dark");
  click(waitForNamed("startNoticeDismiss"));
  EXPECT_TRUE(waitFor([&] { return named("startNoticeText") == nullptr; }));

  // Arabic, chosen on the welcome page: kept in the fresh box store.
  click(waitForNamed("languageButton", welcome));
  pickLanguage(QStringLiteral("ar"), QStringLiteral("arabic"));
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(waitFor([] { return QGuiApplication::layoutDirection() == Qt::RightToLeft; }));
  stopProgram();

  startProgram();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitForPage("WelcomePage"));
  EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
  EXPECT_FALSE(named("startNoticeText")) << "told twice";
  stopProgram();

  // The next damaged file is told in Arabic.
  fillWithGarbage(data + "/preferences.sqlite3");
  startProgram();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitForPage("WelcomePage"));
  notice = waitForNamed("startNoticeText");
  ASSERT_TRUE(notice);
  const QString arabicText = notice->property("text").toString();
  EXPECT_TRUE(arabicText.contains(QString::fromUtf8("وجد Meridale الملف preferences.sqlite3")))
      << arabicText.toStdString();
  EXPECT_TRUE(arabicText.contains(data + "/preferences.sqlite3.damaged-"))
      << arabicText.toStdString();
  shot("told_arabic");
}

// A damaged document store is told like the other files: once, with where it went.
TEST_F(RobustStartJourney, ADamagedDocumentStoreIsToldOnce) {
  seedServerConfig();
  const QString store = dataFolder(homePath()) + "/documents/signed-out";
  ASSERT_TRUE(QDir().mkpath(store));
  {
    QFile current(store + "/CURRENT");
    ASSERT_TRUE(current.open(QIODevice::WriteOnly));
    current.write("not the name of a manifest");
  }
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE(start);
    startProgram();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitForPage("WelcomePage"));
    QQuickItem* notice = named("startNoticeText");
    if (start == 1) {
      ASSERT_TRUE(notice);
      const QString text = notice->property("text").toString();
      EXPECT_TRUE(text.contains(store + ".damaged-")) << text.toStdString();
      EXPECT_TRUE(text.startsWith("Meridale found documents damaged")) << text.toStdString();
    } else {
      EXPECT_FALSE(notice) << notice->property("text").toString().toStdString();
    }
    stopProgram();
  }
  EXPECT_EQ(QDir(dataFolder(homePath()) + "/documents")
                .entryList({"signed-out.damaged-*"}, QDir::Dirs)
                .size(),
            1);
}

// Started on the offscreen platform, with or without an X display beside it, the real program
// reaches its first frame: there is no window manager to ask there.
TEST_F(RobustStartJourney, TheProgramStartsOnTheOffscreenPlatform) {
  seedServerConfig();
  for (const bool withDisplay : {true, false}) {
    SCOPED_TRACE(withDisplay ? "with a display" : "without a display");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("MERIDALE_STARTUP_TRACE", "1");
    if (!withDisplay) environment.remove("DISPLAY");
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(MERIDALE_PROGRAM, {});
    ASSERT_TRUE(program.waitForStarted());
    QByteArray out;
    EXPECT_TRUE(waitFor([&] {
      out += program.readAll();
      return out.contains("startup: first frame /") || program.state() != QProcess::Running;
    }));
    out += program.readAll();
    EXPECT_TRUE(out.contains("startup: first frame /")) << out.toStdString();
    EXPECT_EQ(program.state(), QProcess::Running) << out.toStdString();
    program.terminate();
    if (!program.waitForFinished(kStep)) {
      program.kill();
      program.waitForFinished(kStep);
    }
  }
}

// A second start on the same home shows the running program's window, un-minimised, and ends at
// once with 0 instead of running beside it without its stores.
TEST_F(RobustStartJourney, ASecondStartShowsTheRunningWindowAndEnds) {
  ASSERT_TRUE(startOnWelcome());
  // Read each time: the native window may be made anew while the start settles.
  const auto state = [&] { return windowState(window()->winId()); };
  ASSERT_TRUE(waitFor([&] { return state().contains("Normal"); })) << state().toStdString();
  minimiseByItsButton();
  ASSERT_FALSE(HasFatalFailure());

  QProcess second;
  second.setProcessChannelMode(QProcess::ForwardedChannels);
  second.start(MERIDALE_PROGRAM, {});
  ASSERT_TRUE(second.waitForStarted());
  // This process answers it from its event loop, so it is waited for with the loop running.
  EXPECT_TRUE(waitFor([&] { return second.state() == QProcess::NotRunning; }))
      << "the second start kept running";
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(waitFor([&] { return state().contains("Normal"); })) << state().toStdString();
  EXPECT_TRUE(window()->isVisible());
  shot("shown_again");
  // Its stores are still this program's: nothing beside them was made by the second start.
  EXPECT_TRUE(QDir(dataFolder(homePath())).entryList({"*.damaged-*"}).isEmpty());
}

}  // namespace
}  // namespace meridale::journeys
