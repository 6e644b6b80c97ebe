// Home left alone at the minute: its cards' skies and sun lines, shown in bands of rows so that
// drawing them hands nothing to Qt's global pool, look the same across the tick, away from the
// clock's own texts; and the frames of the tick hand the pool less than they did when each
// picture was drawn whole (printed, for the record).

#include <QImage>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "journey.h"

namespace meridale::journeys {
namespace {

using PoolJourney = Journey;

// The pixels of `now` that differ from `was` by more than `tolerance` in a channel, outside
// `skip` (both images of one size).
int differing(const QImage& was, const QImage& now, const QList<QRect>& skip, int tolerance) {
  int count = 0;
  for (int y = 0; y < was.height(); ++y) {
    for (int x = 0; x < was.width(); ++x) {
      if (std::any_of(skip.begin(), skip.end(), [&](const QRect& r) { return r.contains(x, y); }))
        continue;
      const QRgb a = was.pixel(x, y);
      const QRgb b = now.pixel(x, y);
      if (std::abs(qRed(a) - qRed(b)) > tolerance || std::abs(qGreen(a) - qGreen(b)) > tolerance ||
          std::abs(qBlue(a) - qBlue(b)) > tolerance)
        ++count;
    }
  }
  return count;
}

TEST_F(PoolJourney, HomesCardLooksTheSameAcrossTheMinuteAwayFromItsClock) {
  reachHome("Ada", "Europe/Lisbon",
            {{"pool_tokyo", "Aiko", "Asia/Tokyo", 35.68, 139.69},
             {"pool_york", "Noor", "America/New_York", 40.71, -74.01}});
  ASSERT_FALSE(HasFatalFailure());
  dismissSigns(5000);
  QQuickItem* mine = waitForType("MyView");
  ASSERT_TRUE(mine);
  QObject* state = findObject(mine, "meridale::ClockWidgetState");
  ASSERT_TRUE(state);
  const auto time = [&] { return state->property("timeText").toString(); };
  ASSERT_TRUE(waitForText(QStringLiteral("Aiko")));
  QTest::qWait(1500);  // the rows' entrance and the signs' exit

  // The card in the window's pixels, and its clock's texts (which change at the minute).
  const qreal dpr = window()->effectiveDevicePixelRatio();
  const auto inPixels = [&](const QRectF& box) {
    return QRectF(box.topLeft() * dpr, box.size() * dpr).toAlignedRect();
  };
  const QRect card = inPixels(sceneRect(mine));
  QList<QRect> clock;
  for (QQuickItem* text : allOfType("meridale::ShadowedTextItem", mine)) {
    clock.push_back(inPixels(sceneRect(text)).adjusted(-4, -4, 4, 4).translated(-card.topLeft()));
  }
  ASSERT_FALSE(clock.isEmpty());

  std::optional<RenderedPoolWork> pool(window());
  const QString before = time();
  const QImage was = window()->grabWindow().copy(card);
  // Up to a minute for the tick, and generous for a loaded machine.
  const bool ticked = waitFor([&] { return time() != before; }, 3 * kStep);
  QTest::qWait(1000);
  const int frames = pool->frames();
  const long long handed = pool->handed();
  pool.reset();
  ASSERT_TRUE(ticked) << before.toStdString();
  const QImage now = window()->grabWindow().copy(card);
  std::printf("the minute's %d frames handed the pool %lld pieces of work\n", frames, handed);
  EXPECT_GT(frames, 0) << "the minute was not drawn";
  // The sky may turn by a shade in a minute, and the sun step by a pixel; a band out of place
  // or a seam would differ along whole rows.
  const int changed = differing(was, now, clock, 6);
  EXPECT_LT(changed, card.width()) << changed << " pixels changed away from the clock";
  shot("dark");
  chooseLook(Look::light);
  ASSERT_FALSE(HasFatalFailure());
  QTest::qWait(800);
  shot("light");
  chooseLook(Look::arabic);
  ASSERT_FALSE(HasFatalFailure());
  QTest::qWait(800);
  shot("arabic");
}

}  // namespace
}  // namespace meridale::journeys
