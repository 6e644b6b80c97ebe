// The desktop journeys: a reminder set on the user's card rings on the minute it names, the theme
// and the language chosen in the settings are kept across a restart, and the window's own
// minimise and close buttons act on the real window.

#include <QDateTime>
#include <QMap>
#include <QProcess>
#include <QQmlContext>
#include <QQmlExpression>
#include <QTest>
#include <QTimeZone>

#include "journey.h"

namespace meridale::journeys {
namespace {

class DesktopJourney : public Journey {
 protected:
  // What a view shows, read in the view's own QML context.
  QVariant evaluate(QQuickItem* item, const QString& expression) {
    QQmlExpression read(qmlContext(item), item, expression);
    const QVariant value = read.evaluate();
    EXPECT_FALSE(read.hasError()) << read.error().toString().toStdString();
    return value;
  }
  // Home, with the tutorial sign a new user's empty home offers (a second after it shows)
  // dismissed as the user would: it holds every other press meanwhile.
  void reachQuietHome(const char* zone = "Europe/Lisbon") {
    reachHome("Ada", zone);
    if (HasFatalFailure()) return;
    dismissSigns(5000, 1);
  }
};

TEST_F(DesktopJourney, AReminderSetOnTheUsersCardRingsOnTheMinuteItNames) {
  // A place that never sets its clocks back: in an hour a clock shows twice (Lisbon's on the
  // last Sunday of October, 01:00 to 02:00 UTC) a time typed into the picker means its first
  // pass, an hour ago, and the reminder would move on to tomorrow.
  reachQuietHome("Asia/Tokyo");
  ASSERT_FALSE(HasFatalFailure());

  // A time three minutes ahead at Ada's place, typed into her card's time picker; the picker
  // keeps the seconds of now, which the reminder must not.
  const QTimeZone tokyo("Asia/Tokyo");
  const QDateTime now = QDateTime::currentDateTime().toTimeZone(tokyo);
  QDateTime target = now.addSecs(180);
  target.setTime(QTime(target.time().hour(), target.time().minute()));
  click(waitForType("ClockWidget", waitForType("MyView")));
  typeIntoTimePicker(target);
  shot("time_picked");
  click(waitForNamed("okButton"));
  ASSERT_TRUE(waitFor([&] { return named("okButton") == nullptr; })) << "the picker stayed open";

  // The time bar slides up with "Set Reminder"; the sheet saves as it opens.
  QQuickItem* bar = waitForTimeBar();
  ASSERT_TRUE(bar);
  click(bar->property("reminderButton").value<QQuickItem*>());
  QQuickItem* save = waitForNamed("saveButton");
  QTest::qWait(600);  // the sheet's entrance
  EXPECT_FALSE(named("rolloverNotice")) << "the picked minute is still ahead today";
  shot("reminder_sheet");
  click(save);
  click(waitForNamed("doneButton"));

  // Stored for the very minute: no seconds, no milliseconds.
  std::map<std::string, Json> reminders;
  ASSERT_TRUE(waitFor([&] { return (reminders = readCollection("reminders")).size() == 1; }));
  const Json& stored = reminders.begin()->second;
  const std::int64_t fireAt = stored.value("fireAtMs", std::int64_t{0});
  EXPECT_EQ(fireAt, target.toMSecsSinceEpoch()) << stored.dump();
  EXPECT_EQ(fireAt % 60000, 0);

  // The desktop shows it when that minute comes, not before.
  qint64 seenAt = 0;
  ASSERT_TRUE(waitFor(
      [&] {
        if (notifications().shown().empty()) return false;
        seenAt = QDateTime::currentMSecsSinceEpoch();
        return true;
      },
      int(std::max<qint64>(0, fireAt - QDateTime::currentMSecsSinceEpoch())) + kStep))
      << "no notification";
  EXPECT_GE(seenAt, fireAt);
  EXPECT_EQ(notifications().shown().front().summary.toStdString(),
            stored.value("title", std::string()));
  shot("rung");
}

TEST_F(DesktopJourney, TheChosenThemeAndLanguageAreKeptAcrossARestart) {
  reachQuietHome();
  ASSERT_FALSE(HasFatalFailure());
  QQuickItem* hub = openSettings();
  ASSERT_TRUE(hub);
  EXPECT_TRUE(evaluate(hub, "Theme.dark").toBool()) << "a first start runs dark";

  // Appearance: light.
  QQuickItem* appearance = chooseLightTheme();
  ASSERT_TRUE(appearance);
  EXPECT_TRUE(waitFor([&] { return !evaluate(appearance, "Theme.dark").toBool(); }));
  shot("light");
  back();

  // Language: Hindi, from the language page's sheet.
  ASSERT_TRUE(waitForPage("SettingsPage"));
  QQuickItem* language = chooseLanguage(QStringLiteral("hi"), QStringLiteral("Hindi"));
  ASSERT_TRUE(language);
  // The page in Hindi, its row naming the choice.
  EXPECT_TRUE(waitForText(QString::fromUtf8("भाषा"), language));
  EXPECT_TRUE(waitForText(QString::fromUtf8("हिन्दी"), named("languageTile", language)));
  shot("hindi");

  restartProgram();
  ASSERT_FALSE(HasFatalFailure());
  // Signed in still: home, light, in Hindi.
  QQuickItem* home = waitForPage("HomePageWrapper", 1000);
  ASSERT_TRUE(home);
  EXPECT_FALSE(evaluate(home, "Theme.dark").toBool());
  hub = openSettings();
  ASSERT_TRUE(hub);
  EXPECT_TRUE(waitForText(QString::fromUtf8("सेटिंग्स प्रबंधित करें"), hub));  // "Manage Settings"
  EXPECT_TRUE(waitForText(QString::fromUtf8("रूप-रंग"), hub));            // "Appearance"
  shot("restarted");
  click(waitForNamed("appearanceRow", hub));
  appearance = waitForPage("AppearanceSettingsPage");
  ASSERT_TRUE(appearance);
  EXPECT_TRUE(named("mode0", appearance)->property("selected").toBool());
  EXPECT_FALSE(named("mode1", appearance)->property("selected").toBool());
}

TEST_F(DesktopJourney, TheWindowsButtonsMinimiseItAndCloseTheProgram) {
  reachQuietHome();
  ASSERT_FALSE(HasFatalFailure());
  const WId id = window()->winId();
  ASSERT_TRUE(waitFor([&] { return windowState(id).contains("Normal"); }));

  minimiseByItsButton();
  ASSERT_FALSE(HasFatalFailure());
  bringWindowBack();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(waitForPage("HomePageWrapper", 0)) << "back where it was";

  // Closing ends the program: the program on its own, on the same home, signed in still, and
  // its close button clicked on the screen.
  stopProgram();
  QProcess program;
  program.setProcessChannelMode(QProcess::ForwardedChannels);
  program.start(MERIDALE_PROGRAM, {});
  ASSERT_TRUE(program.waitForStarted());
  const QStringList found =
      runTool("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^Meridale"})
          .split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(found.size(), 1);
  const QString window = found.front();
  // On home: the page's title reaches the window's.
  EXPECT_TRUE(waitFor([&] {
    return runTool("xprop", {"-id", window, "_NET_WM_NAME"}).contains("Meridale | Home");
  })) << runTool("xprop", {"-id", window, "_NET_WM_NAME"}).toStdString();
  QTest::qWait(1000);  // home's entrance
  // "X=10\nY=10\nWIDTH=360\nHEIGHT=700\n..."
  QMap<QString, int> geometry;
  for (const QString& line : runTool("xdotool", {"getwindowgeometry", "--shell", window})
                                 .split('\n', Qt::SkipEmptyParts)) {
    geometry[line.section('=', 0, 0)] = line.section('=', 1).toInt();
  }
  const int closeX = geometry["X"] + geometry["WIDTH"] - 23;
  const int closeY = geometry["Y"] + 16;
  runTool("xdotool", {"mousemove", QString::number(closeX), QString::number(closeY), "sleep", "0.3",
                      "click", "1"});
  ASSERT_TRUE(program.waitForFinished(kStep)) << "the program kept running";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
}

}  // namespace
}  // namespace meridale::journeys
