// Home left alone at the minute: its cards' skies and sun lines, shown in bands of rows so that
// drawing them hands nothing to Qt's global pool, look the same across the tick, away from the
// card's texts and the scrims under them; and the frames of the tick hand the pool less than they
// did when each picture was drawn whole (printed, for the record).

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
// `skip` (both images of one size), and the box they lie in.
struct Difference {
  int count = 0;
  QRect box;
};

Difference differing(const QImage& was, const QImage& now, const QList<QRect>& skip,
                     int tolerance) {
  Difference difference;
  for (int y = 0; y < was.height(); ++y) {
    for (int x = 0; x < was.width(); ++x) {
      if (std::any_of(skip.begin(), skip.end(), [&](const QRect& r) { return r.contains(x, y); }))
        continue;
      const QRgb a = was.pixel(x, y);
      const QRgb b = now.pixel(x, y);
      if (std::abs(qRed(a) - qRed(b)) > tolerance || std::abs(qGreen(a) - qGreen(b)) > tolerance ||
          std::abs(qBlue(a) - qBlue(b)) > tolerance) {
        ++difference.count;
        difference.box |= QRect(x, y, 1, 1);
      }
    }
  }
  return difference;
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

  // The card in the window's pixels.
  const qreal dpr = window()->effectiveDevicePixelRatio();
  const auto inPixels = [&](const QRectF& box) {
    return QRectF(box.topLeft() * dpr, box.size() * dpr).toAlignedRect();
  };
  const QRect card = inPixels(sceneRect(mine));
  // What may change at the minute: the clock's texts, and with the clock's width and the sky's
  // shade the other texts' ink and the soft scrims under them, which fade out beyond their boxes.
  const auto texts = [&] {
    QList<QRect> boxes;
    const auto add = [&](const char* type, int margin) {
      for (QQuickItem* item : allOfType(type, mine)) {
        boxes.push_back(inPixels(sceneRect(item))
                            .adjusted(-margin, -margin, margin, margin)
                            .translated(-card.topLeft()));
      }
    };
    add("meridale::ShadowedTextItem", 4);
    add("QQuickText", 4);
    add("meridale::TextLineItem", 4);
    add("meridale::InkScrimItem", 2);
    return boxes;
  };

  // A sign that lights up during the minute covers the card: it is dismissed and the minute
  // watched again.
  int frames = 0;
  long long handed = 0;
  QImage was;
  QImage now;
  QList<QRect> skip;
  bool covered = true;
  for (int attempt = 0; attempt < 3 && covered; ++attempt) {
    std::optional<RenderedPoolWork> pool(window());
    const QString before = time();
    skip = texts();
    ASSERT_FALSE(skip.isEmpty());
    was = window()->grabWindow().copy(card);
    // Up to a minute for the tick, and generous for a loaded machine.
    const bool ticked = waitFor([&] { return time() != before; }, 3 * kStep);
    QTest::qWait(1000);
    frames = pool->frames();
    handed = pool->handed();
    pool.reset();
    ASSERT_TRUE(ticked) << before.toStdString();
    now = window()->grabWindow().copy(card);
    skip += texts();
    covered = named(QStringLiteral("signDismiss")) != nullptr;
    if (covered) dismissSigns();
  }
  ASSERT_FALSE(covered) << "a sign lit up over home in each of three minutes";
  std::printf("the minute's %d frames handed the pool %lld pieces of work\n", frames, handed);
  EXPECT_GT(frames, 0) << "the minute was not drawn";
  // The sky may turn by a shade in a minute, and the sun step by a pixel; a band out of place
  // or a seam would differ along whole rows.
  const Difference changed = differing(was, now, skip, 6);
  std::printf("%d pixels changed away from the card's texts, within %s\n", changed.count,
              describe(QRectF(changed.box)).c_str());
  EXPECT_LT(changed.count, card.width())
      << changed.count << " pixels changed away from the card's texts, within "
      << describe(QRectF(changed.box)) << " of the card's "
      << describe(QRectF(QPoint(), card.size()))
      << "; the card before and after the minute: " << shotOf(was, "card-before").toStdString()
      << " and " << shotOf(now, "card-after").toStdString();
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
