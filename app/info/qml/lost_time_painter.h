#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QQuickPaintedItem>

namespace meridale {

// The not-found page's clock: an open ring, twelve ticks and a glowing dot on its orbit at
// `progress` (0 to 1 per turn).
class LostTimePainter : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY changed)
  Q_PROPERTY(QColor ringColor READ ringColor WRITE setRingColor NOTIFY changed)
  Q_PROPERTY(QColor dotColor READ dotColor WRITE setDotColor NOTIFY changed)

 public:
  explicit LostTimePainter(QQuickItem* parent = nullptr);

  double progress() const { return progress_; }
  void setProgress(double progress);
  QColor ringColor() const { return ringColor_; }
  void setRingColor(const QColor& color);
  QColor dotColor() const { return dotColor_; }
  void setDotColor(const QColor& color);

  // The dot's centre for a canvas of `size` (angle progress × 2π − 0.36π on the ring).
  static QPointF dotCentre(QSizeF size, double progress);
  // Whether a painter with these values draws anything different from `old`'s.
  static bool shouldRepaint(double oldProgress, QColor oldRing, QColor oldDot, double progress,
                            QColor ring, QColor dot);

  void paint(QPainter* painter) override;

 signals:
  void changed();

 private:
  double progress_ = 0;
  QColor ringColor_ = Qt::white;
  QColor dotColor_ = Qt::white;
};

}  // namespace meridale
