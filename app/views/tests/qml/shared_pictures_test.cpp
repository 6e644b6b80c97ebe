#include "shared_pictures.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>
#include <test_support/process_threads.h>

#include "card_sky_item.h"
#include "sky_item.h"
#include "sky_node.h"

namespace meridale {
namespace {

// A band across a tall picture filled with a gradient: a fill of many spans, which Qt's raster
// engine would split over the pool.
void paintBand(QImage& image) {
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath band;
  band.moveTo(0, 150);
  band.cubicTo(100, -40, 220, 240, 320, 20);
  band.lineTo(320, 60);
  band.cubicTo(220, 280, 100, 0, 0, 190);
  band.closeSubpath();
  QLinearGradient gradient(0, 0, 320, 0);
  gradient.setColorAt(0, QColor(255, 200, 0, 20));
  gradient.setColorAt(0.5, QColor(255, 200, 0, 255));
  gradient.setColorAt(1, QColor(255, 200, 0, 20));
  painter.fillPath(band, gradient);
}

// Holds the global pool to one thread and gives it back as it was.
class OnePoolThread : public ::testing::Test {
 protected:
  // Generous bounds: the pool finishes at once unless something waits for itself.
  void SetUp() override {
    ASSERT_TRUE(pool_->waitForDone(60000));
    was_ = pool_->maxThreadCount();
    pool_->setMaxThreadCount(1);
  }
  void TearDown() override {
    EXPECT_TRUE(pool_->waitForDone(60000));
    pool_->setMaxThreadCount(was_);
  }
  QThreadPool* pool_ = QThreadPool::globalInstance();
  int was_ = 0;
};

TEST(PaintInOnePieceTest, ReturnsWithThePictureWholeAsIfPaintedInPlace) {
  QImage inPlace(320, 200, QImage::Format_ARGB32_Premultiplied);
  paintBand(inPlace);
  QImage onePiece(320, 200, QImage::Format_ARGB32_Premultiplied);
  const QThread* paintedOn = nullptr;
  paintInOnePiece([&] {
    paintedOn = QThread::currentThread();
    paintBand(onePiece);
  });
  EXPECT_EQ(onePiece, inPlace);
  // On a thread of the pool, where Qt's own fills stay on the thread that paints.
  EXPECT_NE(paintedOn, QThread::currentThread());
}

TEST_F(OnePoolThread, PaintsInPlaceWhileThePoolIsBusyInsteadOfWaitingForIt) {
  QSemaphore started;
  QSemaphore release;
  pool_->start([&] {
    started.release();
    release.acquire();
  });
  started.acquire();
  const QThread* paintedOn = nullptr;
  paintInOnePiece([&] { paintedOn = QThread::currentThread(); });
  release.release();
  // The semaphores live here: the task must be over before they go.
  ASSERT_TRUE(pool_->waitForDone(60000));
  EXPECT_EQ(paintedOn, QThread::currentThread());
}

TEST_F(OnePoolThread, PaintsInPlaceWhenCalledOnThePoolsOnlyThread) {
  QSemaphore done;
  bool inPlace = false;
  pool_->start([&] {
    paintInOnePiece(
        [&] { inPlace = QThreadPool::globalInstance()->contains(QThread::currentThread()); });
    done.release();
  });
  ASSERT_TRUE(done.tryAcquire(1, 60000));
  ASSERT_TRUE(pool_->waitForDone(60000));
  EXPECT_TRUE(inPlace);
}

TEST(SharedPicturesTest, PaintsATallPictureInOnePieceAndAShortOneInPlace) {
  SharedPictures pictures(1024 * 1024);
  const QThread* tallOn = nullptr;
  const QThread* shortOn = nullptr;
  pictures.image("tall", QSize(40, SharedPictures::kOnePieceRows), 1,
                 [&](QPainter&) { tallOn = QThread::currentThread(); });
  pictures.image("short", QSize(400, SharedPictures::kOnePieceRows - 1), 1,
                 [&](QPainter&) { shortOn = QThread::currentThread(); });
  EXPECT_NE(tallOn, QThread::currentThread());
  EXPECT_EQ(shortOn, QThread::currentThread());
}

// The largest difference of any channel between two pictures of one size.
int mostApart(const QImage& a, const QImage& b) {
  const QImage p = a.convertToFormat(QImage::Format_ARGB32);
  const QImage q = b.convertToFormat(QImage::Format_ARGB32);
  int most = 0;
  for (int y = 0; y < p.height(); ++y) {
    for (int x = 0; x < p.width(); ++x) {
      const QRgb u = p.pixel(x, y), v = q.pixel(x, y);
      most = std::max({most, std::abs(qRed(u) - qRed(v)), std::abs(qGreen(u) - qGreen(v)),
                       std::abs(qBlue(u) - qBlue(v)), std::abs(qAlpha(u) - qAlpha(v))});
    }
  }
  return most;
}

// The figure once the pool's threads are all asleep: a thread that has just finished a task
// goes back to sleep a moment later, which would count as work of what follows.
long long settledPoolWork() {
  long long figure = meridale::testing::qtPoolWork();
  for (int tries = 0; tries < 100; ++tries) {
    QThread::msleep(20);
    const long long now = meridale::testing::qtPoolWork();
    if (now == figure) break;
    figure = now;
  }
  return figure;
}

// A tall picture with rows that differ from their neighbours: a vertical gradient, a thin
// diagonal line and translucent stripes, so a row shown twice, left out or blended with the
// wrong neighbour shows.
void paintTall(QPainter& painter, QSizeF area) {
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, area.height());
  sky.setColorAt(0, QColor(20, 40, 120, 230));
  sky.setColorAt(1, QColor(250, 160, 60, 140));
  painter.fillRect(QRectF(QPointF(), area), sky);
  painter.setPen(QPen(QColor(255, 255, 255, 200), 1.5));
  painter.drawLine(QPointF(0, 0), QPointF(area.width(), area.height()));
  for (qreal y = 3; y < area.height(); y += 7) {
    painter.fillRect(QRectF(0, y, area.width(), 0.5), QColor(0, 0, 0, 90));
  }
}

// An item showing one picture of its own size painted at `ratio` pixels per point, painted and
// shown in bands as the program's views do theirs, or painted and shown whole, for comparison.
// Scaled by `ratio`, it is drawn at that many window pixels per point, as on a screen of that
// ratio.
class PictureItem : public QQuickItem {
 public:
  PictureItem(SharedPictures& pictures, qreal ratio, bool whole)
      : pictures_(pictures), ratio_(ratio), whole_(whole) {
    setFlag(ItemHasContents);
    setTransformOrigin(TopLeft);
    setScale(ratio);
  }
  QByteArray key = "tall";
  std::function<void(QPainter&, QSizeF)> paint = paintTall;
  int bands = 0;

 protected:
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override {
    const QSize pixels(static_cast<int>(std::ceil(width() * ratio_)),
                       static_cast<int>(std::ceil(height() * ratio_)));
    const QRectF rect(QPointF(), size());
    const auto draw = [&](QPainter& painter) { paint(painter, size()); };
    if (whole_) {
      auto* node = static_cast<QSGImageNode*>(old);
      if (node == nullptr) {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio_);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        draw(painter);
        painter.end();
        texture_.reset(window()->createTextureFromImage(image));
        node = window()->createImageNode();
        node->setTexture(texture_.get());
        node->setFiltering(QSGTexture::Linear);
      }
      node->setRect(QRectF(QPointF(), QSizeF(pixels) / ratio_));
      return node;
    }
    auto* node = static_cast<SharedPictureNode*>(old);
    if (node == nullptr) node = new SharedPictureNode(window());
    node->followScaleOf(*this);
    node->show(pictures_, window(), key, pixels, ratio_, rect, draw);
    node->setOpacity(0.9);
    bands = node->bands();
    return node;
  }

 private:
  SharedPictures& pictures_;
  qreal ratio_;
  bool whole_;
  std::unique_ptr<QSGTexture> texture_;
};

class SharedPictureNodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(300, 400);
    window.setColor(Qt::white);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  PictureItem* add(qreal ratio, bool whole, QPointF at, QSizeF size) {
    auto* item = new PictureItem(pictures, ratio, whole);
    item->setParentItem(window.contentItem());
    item->setPosition(at);
    item->setSize(size);
    return item;
  }
  // Keeps the global pool's threads for the rest of the test and makes sure one is there to
  // be woken, so that work for the pool shows in qtPoolWork whichever way it comes.
  void holdPoolThreads() {
    ASSERT_TRUE(pool_->waitForDone(60000));
    expiry_ = pool_->expiryTimeout();
    pool_->setExpiryTimeout(-1);  // its threads stay, so the count of them only grows
    QSemaphore started;
    pool_->start([&] { started.release(); });
    ASSERT_TRUE(started.tryAcquire(1, 60000));
  }
  void TearDown() override {
    if (expiry_) pool_->setExpiryTimeout(*expiry_);
  }
  SharedPictures pictures{8 * 1024 * 1024};
  QQuickWindow window;

 private:
  QThreadPool* pool_ = QThreadPool::globalInstance();
  std::optional<int> expiry_;
};

TEST_F(SharedPictureNodeTest, ShowsATallPictureInBandsExactlyAsWhole) {
  struct Case {
    qreal ratio;
    QPointF at;
    qreal rows = 330;  // of pixels: five whole bands and a part
  };
  // Whole and fractional positions, and a height of no whole number of pixels.
  int index = 0;
  for (const Case& c :
       {Case{1, {10, 12}}, Case{1, {10.5, 12.25}}, Case{2, {10, 12}}, Case{2, {10.25, 12.75}},
        Case{1.5, {10.5, 12.25}}, Case{1, {10, 12}, 330.6}, Case{2, {10.25, 12.75}, 330.6}}) {
    SCOPED_TRACE(::testing::Message() << "ratio " << c.ratio << " at " << c.at.x() << ","
                                      << c.at.y() << ", " << c.rows << " rows");
    const QByteArray key = QByteArray::number(index++);
    const QSizeF size(120, c.rows / c.ratio);
    PictureItem* banded = add(c.ratio, false, c.at, size);
    banded->key = key;
    QImage shownBanded = window.grabWindow();
    banded->setVisible(false);
    PictureItem* whole = add(c.ratio, true, c.at, size);
    whole->key = key;
    whole->setOpacity(0.9);
    QImage shownWhole = window.grabWindow();
    EXPECT_GT(banded->bands, 1);
    EXPECT_EQ(shownBanded.convertToFormat(QImage::Format_ARGB32),
              shownWhole.convertToFormat(QImage::Format_ARGB32));
    delete banded;
    delete whole;
  }
}

// Within something scaled (a card's preview fitted into a sheet), a picture is drawn filtered,
// as a plain image node of it is, not by its nearest pixels.
TEST_F(SharedPictureNodeTest, APictureWithinAScaledItemIsDrawnFiltered) {
  int index = 0;
  for (const qreal scale : {0.8, 0.55}) {
    SCOPED_TRACE(::testing::Message() << "scale " << scale);
    auto* holder = new QQuickItem(window.contentItem());
    holder->setTransformOrigin(QQuickItem::TopLeft);
    holder->setScale(scale);
    const QByteArray key = "scaled" + QByteArray::number(index++);
    PictureItem* banded = add(1, false, {10, 12}, QSizeF(120, 200));
    banded->setParentItem(holder);
    banded->key = key;
    const QImage shownBanded = window.grabWindow().convertToFormat(QImage::Format_ARGB32);
    banded->setVisible(false);
    PictureItem* whole = add(1, true, {10, 12}, QSizeF(120, 200));
    whole->setParentItem(holder);
    whole->key = key;
    whole->setOpacity(0.9);
    const QImage shownWhole = window.grabWindow().convertToFormat(QImage::Format_ARGB32);
    // The bands' seams meet between pixels at such a scale and differ by a few levels there; by
    // the nearest pixels, edges are tens of levels apart.
    EXPECT_LE(mostApart(shownBanded, shownWhole), 10);
    delete banded;
    delete whole;
    delete holder;
  }
}

// Showing a tall picture and drawing it again hands Qt's global pool nothing: the frame is
// drawn where it is asked for and the pool's threads sleep on. Only painting the picture (once,
// when its look is new) is one hand-over.
TEST_F(SharedPictureNodeTest, ShowsAndRedrawsATallPictureWithoutThePool) {
  ASSERT_NO_FATAL_FAILURE(holdPoolThreads());
  int index = 0;
  for (const qreal ratio : {1.0, 2.0}) {
    SCOPED_TRACE(::testing::Message() << "ratio " << ratio);
    long long before = settledPoolWork();
    PictureItem* item = add(ratio, false, {10.25, 12.5}, QSizeF(280, 380 / ratio));
    item->key = "pool" + QByteArray::number(index++);
    (void)window.grabWindow();
    // Painting it is one hand-over: the thread's waking, and up to twice more when it waits
    // for the pool's lock as the task comes and goes.
    EXPECT_LE(settledPoolWork() - before, 3) << "more than painting the picture";
    before = settledPoolWork();
    // Moved, it is drawn again whole, from its texture.
    for (int frame = 0; frame < 3; ++frame) {
      item->setX(item->x() + 1);
      (void)window.grabWindow();
    }
    EXPECT_EQ(settledPoolWork(), before);
    EXPECT_GT(item->bands, 1);
    delete item;
  }
}

// A page's sky stays put while something moves over it: the sky is shown as painted, and the
// frames that draw it again under the moving item hand the pool nothing.
TEST_F(SharedPictureNodeTest, APagesSkyIsDrawnAgainUnderAMovingItemWithoutThePool) {
  ASSERT_NO_FATAL_FAILURE(holdPoolThreads());

  auto* sky = new SkyItem(window.contentItem());
  sky->setHour(12);
  sky->setSize(QSizeF(300, 400));
  QImage shown = window.grabWindow().convertToFormat(QImage::Format_ARGB32);
  QImage painted(300, 400, QImage::Format_ARGB32_Premultiplied);
  painted.fill(Qt::white);
  QPainter painter(&painted);
  sky->paint(&painter);
  painter.end();
  // As painted, but for its faint stars, shown at the nearest of the sky's star levels.
  EXPECT_LE(mostApart(shown, painted), 2);

  // Taller than the rows the raster engine keeps to one thread, so the sky below it is drawn
  // again over as many, and moved aslant, so the window's frames draw into a region of several
  // rectangles: what the raster engine splits. (A grabbed window is drawn whole, unclipped.)
  PictureItem* moving = add(1, false, {40, 100}, QSizeF(30, 150));
  moving->key = "over the sky";
  const auto nextFrame = [&] {
    QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
    window.update();
    return swapped.wait(10000);
  };
  ASSERT_TRUE(nextFrame());
  const long long before = settledPoolWork();
  for (int frame = 0; frame < 3; ++frame) {
    moving->setPosition(moving->position() + QPointF(7, 5));
    ASSERT_TRUE(nextFrame());
  }
  EXPECT_EQ(settledPoolWork(), before);
  delete moving;
  delete sky;
}

// About noon no stars are drawn at all (they would not change a pixel by three levels); by
// night they are, near their full brightness.
TEST(SkyStarsTest, NoneAreDrawnAboutNoonAndAllByNight) {
  SkyItem sky;
  for (double hour = 11.25; hour <= 12.75; hour += 0.25) {
    sky.setHour(hour);
    EXPECT_EQ(skyStarLevel(sky.currentFrame().starOpacity), 0) << hour;
  }
  sky.setHour(0);
  EXPECT_GT(skyStarLevel(sky.currentFrame().starOpacity), SkyNode::kStarLevels / 2);
}

// A sky shown from its parts (a column of its gradient, the rows of its corners, its stars
// laid into them) shows what painting it whole shows, by day, in the twilight and by night,
// square and rounded, on whole pixels and with a bottom between two, over a light page and a
// dark one, a page's sky and a card's (in taller bands, the card's own corners), at each step
// of a scrub too; and a scrub's steps, which change its colours and its stars' brightness, hand
// Qt's pool nothing.
TEST_F(SharedPictureNodeTest, ASkyShownFromPartsLooksAsPaintedAndItsStepsSpareThePool) {
  ASSERT_NO_FATAL_FAILURE(holdPoolThreads());
  struct Shape {
    double radius;
    QSizeF size;
    // A card's sky, its top corners of `radius` and its bottom ones of `bottom`.
    bool card = false;
    double bottom = 0;
  };
  for (const Shape& shape : {Shape{0, {280, 120}}, Shape{16, {280, 110}}, Shape{16, {250, 90.5}},
                             Shape{24, {280, 170}, true, 0}, Shape{16, {250, 150.5}, true, 16}}) {
    SkyItem* sky = nullptr;
    if (shape.card) {
      auto* card = new CardSkyItem(window.contentItem());
      card->setTopLeftRadius(shape.radius);
      card->setTopRightRadius(shape.radius);
      card->setBottomRightRadius(shape.bottom);
      card->setBottomLeftRadius(shape.bottom);
      sky = card;
    } else {
      sky = new SkyItem(window.contentItem());
      sky->setRadius(shape.radius);
    }
    sky->setPosition(QPointF(10, 20));
    sky->setSize(shape.size);
    // Each hour shown at once, not swept to.
    sky->setTransition(SkyItem::None);
    // Noon, the twilight after sunset (18), just after midnight under every star, and later
    // that night (the colours alike, the stars fainter); the corners' rows are blended over
    // what lies beneath. By night, hours whose stars' brightness is one of the levels the sky
    // shows them at (it shows the nearest).
    const auto shownAt = [&](double hour, const QColor& page) {
      SCOPED_TRACE(::testing::Message() << (shape.card ? "card, " : "") << "radius " << shape.radius
                                        << ", height " << shape.size.height() << ", hour " << hour
                                        << ", page " << qPrintable(page.name()));
      sky->setHour(hour);
      const QImage shown = window.grabWindow();
      QImage painted(shown.size(), QImage::Format_ARGB32_Premultiplied);
      painted.fill(page);
      QPainter painter(&painted);
      painter.translate(sky->position());
      sky->paint(&painter);
      painter.end();
      EXPECT_LE(mostApart(shown, painted), 3);
    };
    for (const QColor page : {QColor(Qt::white), QColor(0x12, 0x14, 0x18)}) {
      window.setColor(page);
      for (const double hour : {12.0, 18.4, 0.125, 2.0}) shownAt(hour, page);
    }
    window.setColor(Qt::white);
    // A scrub across the evening: new colours and new star levels at every step.
    const long long before = settledPoolWork();
    for (double hour = 17; hour < 21; hour += 0.25) {
      sky->setHour(hour);
      (void)window.grabWindow();
    }
    EXPECT_EQ(settledPoolWork(), before);
    // Each step of a scrub shows what painting the sky whole at its hour shows, though a step
    // lays again only what it changed: by night (the stars' brightness alone), through the
    // dawn and the morning (some of its colours, then the stars gone), about noon (little or
    // nothing), and back by jumps, one to the dusk under the stars of the dawn it left (their
    // brightness moves by a level every 0.3125 h, and is the same at hours alike before and
    // after noon).
    const double hours[] = {0.4375, 0.75,  1.0625, 1.375, 3.25,   4.5, 5.125,
                            5.75,   18.25, 6.0625, 6.375, 6.6875, 7.0, 7.3125,
                            7.625,  8.25,  11.875, 12.0,  12.125, 2.0};
    for (const double hour : hours) {
      shownAt(hour, Qt::white);
    }
    delete sky;
  }
}

}  // namespace
}  // namespace meridale
