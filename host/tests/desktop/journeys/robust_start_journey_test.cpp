#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include "journey.h"

namespace meridale::journeys {
namespace {

using RobustStartJourney = Journey;

// A start over damaged local files opens on the welcome page, twice, instead of stopping at
// the start-up failure screen; the damaged file is kept beside the fresh one.
TEST_F(RobustStartJourney, DamagedLocalFilesDoNotStopTheStart) {
  struct Case {
    const char* name;
    const char* file;  // in the data folder
    std::function<void(const QString&)> damage;
  };
  const auto garbage = [](const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(8192, 'x'));
  };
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
      if (start == 1) shot(QString(c.name).replace(QChar(' '), QChar('_')));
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

}  // namespace
}  // namespace meridale::journeys
