#include "shared_pictures.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace meridale
