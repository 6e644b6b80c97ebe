#include <QDateTime>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include <core/time/world_map.h>

#include "journey.h"

namespace meridale::journeys {
namespace {

// The times a card shows, read off its clock as the user reads them.
class CardTimesJourney : public Journey {
 protected:
  // Minutes from the start of `day` (the card's date when the journey began) to the wall-clock
  // time the clock shows: its "h:mm" with AM or PM, on the date its date line names.
  static std::optional<int> shownMinutes(QObject* clock, const LocalDateTime& day) {
    const QString time = clock->property("timeText").toString();
    const QString period = clock->property("dayPeriodText").toString().trimmed().toUpper();
    const QString date = clock->property("dateText").toString();
    const QRegularExpression hm(QStringLiteral("(\\d{1,2}):(\\d{2})"));
    const auto match = hm.match(time);
    if (!match.hasMatch()) return std::nullopt;
    int hour = match.captured(1).toInt();
    const int minute = match.captured(2).toInt();
    if (period == QStringLiteral("AM") && hour == 12) hour = 0;
    if (period == QStringLiteral("PM") && hour != 12) hour += 12;
    // The date line names the day of the month; the next day's number means one day on.
    const QRegularExpression dayOfMonth(QStringLiteral("\\b(\\d{1,2})\\b"));
    const auto dayMatch = dayOfMonth.match(date);
    int days = 0;
    if (dayMatch.hasMatch() && dayMatch.captured(1).toInt() != day.day) days = 1;
    return days * 1440 + hour * 60 + minute;
  }
};

TEST_F(CardTimesJourney, TheOwnCardScrubbedAcrossMidnightShowsTheWallClockOfItsSlider) {
  reachHome("Ada", "America/New_York");
  ASSERT_FALSE(HasFatalFailure());
  QQuickItem* mine = waitForType("MyView");
  ASSERT_TRUE(mine);
  // The first visit's sign post over the add button holds the screen until it is dismissed.
  QQuickItem* dismiss = nullptr;
  if (waitFor([&] { return (dismiss = withText(QStringLiteral("Dismiss"))) != nullptr; }, 5000)) {
    click(dismiss);
    EXPECT_TRUE(waitFor([&] { return withText(QStringLiteral("Dismiss")) == nullptr; }, 10000));
  }
  QQuickItem* slider =
      find([](QQuickItem* i) { return i->inherits("meridale::SunlightSliderItem"); }, mine);
  ASSERT_TRUE(slider) << "no slider on the own card";
  QObject* clock = findObject(mine, "meridale::ClockWidgetState");
  ASSERT_TRUE(clock) << "no clock on the own card";
  shot("live");

  const auto zone = WorldMap::getLocation("America/New_York");
  const auto localNow = [&] {
    return zone
        ->at(TimePoint(std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now().time_since_epoch())))
        .local;
  };
  // The slider's positions count from the card's day, which turns at New York's midnight
  // (05:00 UTC in winter): one in the middle of the drag would move the day under it. So the
  // drag never starts in the last three minutes before it.
  if (localNow().hour == 23 && localNow().minute >= 57) {
    ASSERT_TRUE(waitFor([&] { return localNow().hour == 0; }, 4 * 60 * 1000));
    QTest::qWait(1000);  // the card's new day
  }
  const LocalDateTime today = localNow();
  const double start = slider->property("shownFraction").toDouble();
  // A drag from the sun to a little past the next midnight, read step by step.
  const double width = slider->width();
  const QPointF from = centreOf(slider);
  const double distance = (1.0 + 1.0 / 24 - start) * width;
  QTest::mouseMove(window(), from.toPoint());
  QTest::mousePress(window(), Qt::LeftButton, {}, from.toPoint());
  // Past the drag threshold at once: a press held still opens the card's menu instead.
  for (int px = 4; px <= 24; px += 4) {
    QTest::mouseMove(window(), (from + QPointF(px, 0)).toPoint(), 16);
  }
  std::optional<int> last;
  const int steps = 40;
  for (int i = 1; i <= steps; ++i) {
    const QPointF at = from + QPointF(std::max(24.0, distance * i / steps), 0);
    QTest::mouseMove(window(), at.toPoint(), 16);
    if (!waitFor([&] { return clock->property("fixedTime").toDateTime().isValid(); }, 2000)) {
      continue;
    }
    const std::optional<int> shown = shownMinutes(clock, today);
    ASSERT_TRUE(shown) << clock->property("timeText").toString().toStdString();
    // The clock moves with the finger and never back.
    if (last) {
      EXPECT_GE(*shown, *last) << "at step " << i;
    }
    last = shown;
    if (i == steps / 2) shot("mid_drag");
  }
  QTest::mouseRelease(window(), Qt::LeftButton, {}, (from + QPointF(distance, 0)).toPoint(), 16);
  QTest::qWait(200);
  shot("past_midnight");

  // Where the slider stands is the time the card shows: its position on today's date.
  const QVariant value = slider->property("currentValue");
  ASSERT_TRUE(value.isValid() && !value.isNull()) << "the drag pinned nothing";
  const double fraction = value.toDouble();
  EXPECT_GT(fraction, 1.0) << "the drag did not cross midnight";
  const int expected = static_cast<int>(std::floor(fraction * 1440 + 1e-6));
  ASSERT_TRUE(waitFor([&] { return shownMinutes(clock, today) == expected; }, 5000))
      << "the card shows " << clock->property("timeText").toString().toStdString() << " "
      << clock->property("dayPeriodText").toString().toStdString() << " "
      << clock->property("dateText").toString().toStdString() << ", the slider stands at "
      << fraction;

  // A double tap returns the card to now.
  doubleClick(slider);
  EXPECT_TRUE(waitFor([&] { return !clock->property("fixedTime").toDateTime().isValid(); }, 5000))
      << "the reset kept the pinned time";
}

}  // namespace
}  // namespace meridale::journeys
