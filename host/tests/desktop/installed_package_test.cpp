// The Debian package as a user gets it: made by CPack from this build, unpacked into a fresh
// root, checked for what the desktop reads (entry, metainfo, icons, licences) with the desktop's
// own validators, and the installed program started from its desktop entry's Exec against the
// local cloud, where it shows the welcome page.
#include <firebase_testing/emulators.h>
#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include <test_support/desktop_program.h>

#include "host/version.h"

namespace meridale {
namespace {

constexpr char kAppId[] = "dev.corvanel.meridale";

struct ToolRun {
  int exitCode = -1;
  QString out;
  QString err;
};

ToolRun run(const QString& program, const QStringList& arguments, int timeoutMs = 60000,
            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  EXPECT_TRUE(process.waitForFinished(timeoutMs))
      << program.toStdString() << ' ' << arguments.join(' ').toStdString();
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAllStandardOutput()),
          QString::fromUtf8(process.readAllStandardError())};
}

QString readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The value of `key` in the desktop entry's main group.
QString desktopValue(const QString& entry, const QString& key) {
  const QRegularExpression line(QStringLiteral("^%1=(.*)$").arg(key),
                                QRegularExpression::MultilineOption);
  return line.match(entry).captured(1);
}

class InstalledPackageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<QTemporaryDir>();
    // Stripped and uncompressed: the test build's libraries are large, and only the package's
    // layout and its start are under test here.
    const ToolRun made =
        run(QStringLiteral("cpack"),
            {"--config", MERIDALE_CPACK_CONFIG, "-B", folder_->filePath("out"), "-D",
             "CPACK_STRIP_FILES=ON", "-D", "CPACK_DEBIAN_COMPRESSION_TYPE=none"},
            900000);
    const QStringList debs = QDir(folder_->filePath("out")).entryList({"*.deb"}, QDir::Files);
    ASSERT_EQ(debs.size(), 1) << made.out.toStdString() << made.err.toStdString();
    deb_ = folder_->filePath("out/" + debs.front());
    root_ = folder_->filePath("root");
    const ToolRun unpacked = run(QStringLiteral("dpkg-deb"), {"-x", deb_, root_}, 300000);
    ASSERT_EQ(unpacked.exitCode, 0) << unpacked.err.toStdString();
  }
  static void TearDownTestSuite() { folder_.reset(); }

  void SetUp() override {
    if (root_.isEmpty()) GTEST_SKIP() << "no package";
  }

  static QString installed(const QString& path) { return root_ + QStringLiteral("/usr/") + path; }
  static QString field(const QString& name) {
    return run(QStringLiteral("dpkg-deb"), {"-f", deb_, name}).out.trimmed();
  }

  static inline std::unique_ptr<QTemporaryDir> folder_;
  static inline QString deb_;
  static inline QString root_;
};

TEST_F(InstalledPackageTest, TheTreeHoldsWhatTheDesktopExpects) {
  EXPECT_TRUE(QFileInfo(installed("bin/meridale")).isExecutable());
  EXPECT_TRUE(QFileInfo::exists(installed("lib/meridale/app.so")));
  EXPECT_TRUE(QFileInfo::exists(installed("share/doc/meridale/copyright")));
  EXPECT_TRUE(
      QFileInfo::exists(installed("share/doc/meridale/licenses/MaterialIcons-LICENSE.txt")));
  EXPECT_TRUE(
      QFileInfo::exists(installed("share/doc/meridale/licenses/google-proto-files-LICENSE.txt")));

  const QString entryPath = installed(QStringLiteral("share/applications/%1.desktop").arg(kAppId));
  const QString entry = readAll(entryPath);
  ASSERT_FALSE(entry.isEmpty()) << entryPath.toStdString();
  const ToolRun entryCheck = run(QStringLiteral("desktop-file-validate"), {entryPath});
  EXPECT_EQ(entryCheck.exitCode, 0) << entryCheck.out.toStdString();
  EXPECT_EQ(entryCheck.out, QString()) << "hints or warnings";
  EXPECT_EQ(desktopValue(entry, "Name"), "Meridale");
  EXPECT_EQ(desktopValue(entry, "Icon"), kAppId);
  // The window's class as Qt sets it from the application's name (checked on the running
  // program below).
  EXPECT_EQ(desktopValue(entry, "StartupWMClass"), "Meridale");

  const QString metainfoPath =
      installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kAppId));
  const ToolRun metainfoCheck =
      run(QStringLiteral("appstreamcli"), {"validate", "--no-net", "--pedantic", metainfoPath});
  EXPECT_EQ(metainfoCheck.exitCode, 0) << metainfoCheck.out.toStdString();
  const QString metainfo = readAll(metainfoPath);
  EXPECT_TRUE(metainfo.contains(QStringLiteral("<id>%1</id>").arg(kAppId)));
  EXPECT_TRUE(metainfo.contains(
      QStringLiteral("<launchable type=\"desktop-id\">%1.desktop</launchable>").arg(kAppId)));
  EXPECT_TRUE(metainfo.contains(QStringLiteral("<release version=\"%1\"").arg(kProductVersion)));
  EXPECT_TRUE(metainfo.contains(QRegularExpression("<screenshot type=\"default\">\\s*<caption>")));

  // The scalable icon and each rendered size in its own folder of the theme, at its size.
  EXPECT_TRUE(QFileInfo::exists(
      installed(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(kAppId))));
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    const QImage icon(
        installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId)));
    EXPECT_EQ(icon.size(), QSize(size, size)) << size;
  }

  EXPECT_EQ(field("Package"), "meridale");
  EXPECT_EQ(field("Version"), kProductVersion);
  // What the linker needs (from the binaries) and what Qt loads at run time.
  const QString depends = field("Depends");
  for (const char* package : {"libqt6quick6", "libgrpc++1.51", "libicu72", "qml6-module-qtquick,",
                              "qml6-module-qtquick-controls", "qt6-qpa-plugins"}) {
    EXPECT_TRUE(depends.contains(QString::fromLatin1(package)))
        << package << ": " << depends.toStdString();
  }
}

TEST_F(InstalledPackageTest, TheInstalledProgramAnswersItsCommandLine) {
  const ToolRun version = run(installed("bin/meridale"), {"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, QStringLiteral("Meridale %1\n").arg(kProductVersion));
  const ToolRun help = run(installed("bin/meridale"), {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.startsWith("Usage: meridale")) << help.out.toStdString();
  const ToolRun refused = run(installed("bin/meridale"), {"--no-such-option"});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_TRUE(refused.err.contains("'--no-such-option'")) << refused.err.toStdString();
}

QString xdotool(const QStringList& arguments) {
  return testing::runTool("xdotool", arguments);
}

void screenshot(const QString& name) {
  const QString dir = qEnvironmentVariable("MERIDALE_SCREENSHOT_DIR", QDir::currentPath());
  testing::runTool("scrot", {"--overwrite", dir + "/" + name + ".png"});
}

// Started as the desktop starts it: the entry's Exec with the package's bin/ on the PATH and a
// new home, against the local cloud; the welcome page comes, the window carries the entry's
// class, the tray icon opens its menu, and the window's closing ends the program with 0.
TEST_F(InstalledPackageTest, StartsFromItsDesktopEntryOnTheWelcomePage) {
  testing::AuthEmulator auth;
  testing::FirestoreEmulator firestore;
  auth.start();
  firestore.start();
  {
    QTemporaryDir state;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("MERIDALE_FIRESTORE_EMULATOR_PORT", QString::number(firestore.port()));
    const ToolRun seeded = run(testing::sourceDir() + "/tools/cloud/emulators",
                               {"seed", state.path()}, 120000, environment);
    ASSERT_EQ(seeded.exitCode, 0) << seeded.out.toStdString() << seeded.err.toStdString();
  }

  const QString entry =
      readAll(installed(QStringLiteral("share/applications/%1.desktop").arg(kAppId)));
  const QStringList exec = desktopValue(entry, "Exec").split(' ', Qt::SkipEmptyParts);
  ASSERT_FALSE(exec.isEmpty());
  const QString bin = installed("bin");
  const QString program = exec.front().startsWith('/')
                              ? root_ + exec.front()
                              : QStandardPaths::findExecutable(exec.front(), {bin});
  ASSERT_EQ(program, bin + "/meridale");

  QTemporaryDir home;
  // The desktop's keyring unlocked as after a login: its prompt would grab the clicks below.
  testing::UnlockedKeyring keyring(home.path());
  ASSERT_TRUE(keyring.started()) << "the keyring did not start";
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("PATH", bin + ":" + environment.value("PATH"));
  environment.insert("HOME", home.path());
  environment.remove("XDG_DATA_HOME");
  environment.remove("XDG_CONFIG_HOME");
  environment.remove("XDG_CACHE_HOME");
  environment.insert("MERIDALE_AUTH_EMULATOR_HOST", QString::fromStdString(auth.host()));
  environment.insert("MERIDALE_FIRESTORE_EMULATOR_HOST", QString::fromStdString(firestore.host()));
  environment.insert("MERIDALE_STARTUP_TRACE", "1");
  QProcess meridale;
  meridale.setProcessEnvironment(environment);
  meridale.setProcessChannelMode(QProcess::MergedChannels);
  meridale.start(program, exec.mid(1));
  ASSERT_TRUE(meridale.waitForStarted());
  QByteArray out;
  QElapsedTimer waited;
  waited.start();
  while (!out.contains("startup: first frame /") && waited.elapsed() < 120000 &&
         meridale.state() == QProcess::Running) {
    if (meridale.waitForReadyRead(1000)) out += meridale.readAll();
  }
  ASSERT_TRUE(out.contains("startup: first frame /")) << out.toStdString();

  // The welcome page names itself in the window's title. A new home may first wait for the
  // server's configuration on a page of its own, which goes on to the welcome page once it
  // comes.
  QString window;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        window = xdotool({"search", "--onlyvisible", "--name", "^Meridale [|] Welcome$"});
        return !window.isEmpty() && !window.contains('\n');
      },
      60000))
      << "no welcome page: " << out.toStdString() << meridale.readAll().toStdString();
  EXPECT_EQ(testing::runTool("xprop", {"-id", window, "WM_CLASS"}),
            "WM_CLASS(STRING) = \"meridale\", \"" + desktopValue(entry, "StartupWMClass") + "\"");
  QTest::qWait(1500);  // the page's entrance
  screenshot("installed-welcome");

  // The tray icon (the program's small window in the tray) opens the menu on a right click.
  QRect icon;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (const QString& id : xdotool({"search", "--onlyvisible", "--class", "^Meridale$"})
                                     .split('\n', Qt::SkipEmptyParts)) {
          const QString geometry = xdotool({"getwindowgeometry", id});
          const QRegularExpressionMatch m =
              QRegularExpression("Position: (\\d+),(\\d+).*Geometry: (\\d+)x(\\d+)",
                                 QRegularExpression::DotMatchesEverythingOption)
                  .match(geometry);
          if (m.hasMatch() && m.captured(3).toInt() <= 64 && m.captured(4).toInt() <= 64) {
            icon = QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                         m.captured(4).toInt());
            return true;
          }
        }
        return false;
      },
      30000))
      << "no tray icon";
  const int before =
      xdotool({"search", "--onlyvisible", "--class", "^Meridale$"}).split('\n').size();
  xdotool({"mousemove", QString::number(icon.center().x()), QString::number(icon.center().y()),
           "sleep", "0.2", "click", "3"});
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return xdotool({"search", "--onlyvisible", "--class", "^Meridale$"}).split('\n').size() >
               before;
      },
      20000))
      << "no menu";
  QTest::qWait(300);
  screenshot("installed-tray-menu");
  xdotool({"key", "Escape"});

  // Closed through the window manager, as a user would.
  testing::closeByKeys(window, [&] { return meridale.state() == QProcess::NotRunning; });
  ASSERT_TRUE(meridale.waitForFinished(30000));
  EXPECT_EQ(meridale.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(meridale.exitCode(), 0);
}

}  // namespace
}  // namespace meridale
