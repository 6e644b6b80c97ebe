#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <fstream>

#include <core/time/world_map.h>
#include <tzdata/zone_database.h>

#include "journey.h"

namespace meridale::journeys {
namespace {

using std::chrono::hours;

// The cards' clocks against the zone rules of tzdata 2026f (Debian 12's tzdata 2026f-0+deb12u1,
// read with zdump), places whose rules changed in 2026.
class ZoneRulesJourney : public Journey {
 protected:
  void TearDown() override {
    Journey::TearDown();
    ZoneDatabase::setSystemFolder(std::nullopt);
    WorldMap::followRules();
  }

  QQuickItem* rowNamed(const QString& name) const {
    for (QQuickItem* row : allOfType("EntityItemView")) {
      if (withText(name, row)) return row;
    }
    return nullptr;
  }
  // The card's clock as the user reads it, in minutes of the day ("4:05 PM" is 965).
  static std::optional<int> shownMinutes(QQuickItem* row) {
    QObject* clock = findObject(row, "meridale::ClockWidgetState");
    if (clock == nullptr) return std::nullopt;
    const QString time = clock->property("timeText").toString();
    const QString period = clock->property("dayPeriodText").toString().trimmed().toUpper();
    const auto match = QRegularExpression(QStringLiteral("(\\d{1,2}):(\\d{2})")).match(time);
    if (!match.hasMatch()) return std::nullopt;
    int hour = match.captured(1).toInt();
    if (period == QStringLiteral("AM") && hour == 12) hour = 0;
    if (period == QStringLiteral("PM") && hour != 12) hour += 12;
    return hour * 60 + match.captured(2).toInt();
  }
  // Whether `row` shows the time now at UTC`offset` (either side of a minute's turn).
  static bool showsOffset(QQuickItem* row, hours offset) {
    const auto shown = shownMinutes(row);
    if (!shown) return false;
    for (int lag : {0, -1, 1}) {
      const QDateTime at = QDateTime::currentDateTimeUtc().addSecs(
          std::chrono::duration_cast<std::chrono::seconds>(offset).count() + lag * 60);
      if (*shown == at.time().hour() * 60 + at.time().minute()) return true;
    }
    return false;
  }
};

TEST_F(ZoneRulesJourney, CardsShowTheHourOfTheNewestRules) {
  // The offsets hold from 2026-11-01 until at least 2027-11-01.
  const QDateTime now = QDateTime::currentDateTimeUtc();
  if (now < QDateTime(QDate(2026, 11, 1), QTime(8, 0), Qt::UTC) ||
      now >= QDateTime(QDate(2027, 11, 1), QTime(0, 0), Qt::UTC))
    GTEST_SKIP() << "the reference offsets are those of 2026-11 to 2027-10";
  struct Place {
    JourneyCard card;
    hours offset;
  };
  const Place places[] = {
      {{"casablanca", "Yasmin", "Africa/Casablanca", 33.57, -7.59, {}}, hours{0}},
      {{"calgary", "Cal", "America/Edmonton", 51.05, -114.07, {}}, hours{-6}},
      {{"winnipeg", "Win", "America/Winnipeg", 49.90, -97.14, {}}, hours{-5}},
      {{"havana", "Hana", "America/Havana", 23.11, -82.37, {}}, hours{-4}},
  };
  std::vector<JourneyCard> cards;
  for (const Place& place : places) cards.push_back(place.card);
  reachHome("Ada", "Europe/Lisbon", cards);
  ASSERT_FALSE(HasFatalFailure());
  for (const Place& place : places) {
    const QString name = QString::fromStdString(place.card.name);
    ASSERT_TRUE(waitFor([&] { return rowNamed(name) != nullptr; })) << place.card.zone;
    EXPECT_TRUE(waitFor([&] { return showsOffset(rowNamed(name), place.offset); }))
        << place.card.zone << " shows " << shownMinutes(rowNamed(name)).value_or(-1);
  }
  shot("home");

  // The time-zone settings name the release the clocks follow.
  ASSERT_TRUE(openSettings());
  click(waitForNamed(QStringLiteral("timezoneRow"), waitForType("SettingsPage")));
  QQuickItem* page = waitForPage("TimezoneSettingsPage");
  ASSERT_TRUE(page);
  QQuickItem* release = waitForNamed(QStringLiteral("zoneRulesRelease"), page);
  ASSERT_TRUE(release);
  EXPECT_EQ(release->property("text").toString(),
            QStringLiteral("Time zone rules in use: release ") +
                QString::fromStdString(ZoneDatabase::release()));
  EXPECT_TRUE(ZoneDatabase::release() >= std::string("2026f"));
  shot("timezone_settings");
  // By keys, in the light theme: the line is read as it is in the dark one.
  back();
  ASSERT_TRUE(waitForPage("SettingsPage", 600));
  ASSERT_TRUE(chooseLightThemeFromTheHub());
  click(waitForNamed(QStringLiteral("timezoneRow"), waitForType("SettingsPage")));
  page = waitForPage("TimezoneSettingsPage");
  ASSERT_TRUE(page);
  for (int i = 0; i < 3; ++i) key(Qt::Key_Tab);
  EXPECT_TRUE(waitForNamed(QStringLiteral("zoneRulesRelease"), page));
  shot("timezone_settings_light_tabbed");
}

// A distribution installs newer rules while Meridale runs: the cards follow them without a
// restart. The system's zone folder here is one the journey writes: its first release is older
// than the built-in one, its second keeps Winnipeg on UTC-4 all year.
TEST_F(ZoneRulesJourney, RulesInstalledWhileRunningMoveTheCards) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string winnipeg = *ZoneDatabase::zoneFile("America/Winnipeg");
  const std::string fixedMinusFour = *ZoneDatabase::zoneFile("Etc/GMT+4");
  auto install = [&](const std::string& release, const std::string& file) {
    QDir().mkpath(folder.filePath("America"));
    std::ofstream(folder.filePath("America/Winnipeg").toStdString(), std::ios::binary) << file;
    // Written aside and renamed into place, as a package manager does.
    const QString index = folder.filePath("tzdata.zi");
    std::ofstream(index.toStdString() + ".new")
        << "# version " << release << "\nZ America/Winnipeg -6:28:36 - LMT 1887 Jul 16\n-4 - -04\n";
    QFile::remove(index);
    QFile::rename(index + ".new", index);
  };
  install("2001a", winnipeg);
  ZoneDatabase::setSystemFolder(folder.path().toStdString());
  WorldMap::followRules();

  reachHome("Ada", "Europe/Lisbon", {{"winnipeg", "Win", "America/Winnipeg", 49.90, -97.14, {}}});
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitFor([&] { return rowNamed(QStringLiteral("Win")) != nullptr; }));
  const auto before = shownMinutes(rowNamed(QStringLiteral("Win")));
  ASSERT_TRUE(before.has_value());
  shot("before");

  install("2099a", fixedMinusFour);
  // The clock is an hour on (mod a day) within a few seconds, not at the next minute.
  EXPECT_TRUE(waitFor(
      [&] {
        const auto after = shownMinutes(rowNamed(QStringLiteral("Win")));
        if (!after) return false;
        const int moved = ((*after - *before) % 1440 + 1440) % 1440;
        return moved == 60 || moved == 61;
      },
      5000))
      << "the card still shows " << shownMinutes(rowNamed(QStringLiteral("Win"))).value_or(-1);
  EXPECT_EQ(ZoneDatabase::release(), "2099a");
  shot("after");
}

}  // namespace
}  // namespace meridale::journeys
