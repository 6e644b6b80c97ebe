/*
 * Draws a clock face from three stored values: the progress and two colours. A setter that gets a
 * new value stores it, emits the one shared signal and asks for a repaint; an equal value does
 * nothing. The ring's radius follows the item's shorter side, while the tick lengths and the dot
 * keep fixed sizes.
 */
#include "lost_time_painter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "views/glow_disc.h"

namespace meridale {

namespace {

constexpr double kPi = std::numbers::pi;

// Multiplies the colour's own alpha: a colour at 0.5 asked for 0.24 ends at 0.12.
QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(color.alphaF() * alpha);
  return color;
}

double radiusOf(QSizeF size) {
  return 0.39 * std::min(size.width(), size.height());
}

}  // namespace

LostTimePainter::LostTimePainter(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
}

void LostTimePainter::setProgress(double progress) {
  // The colours are passed as both old and new, so only the progress decides.
  if (!shouldRepaint(progress_, ringColor_, dotColor_, progress, ringColor_, dotColor_)) return;
  progress_ = progress;
  emit changed();
  update();
}

void LostTimePainter::setRingColor(const QColor& color) {
  if (ringColor_ == color) return;
  ringColor_ = color;
  emit changed();
  update();
}

void LostTimePainter::setDotColor(const QColor& color) {
  if (dotColor_ == color) return;
  dotColor_ = color;
  emit changed();
  update();
}

bool LostTimePainter::shouldRepaint(double oldProgress, QColor oldRing, QColor oldDot,
                                    double progress, QColor ring, QColor dot) {
  return oldProgress != progress || oldRing != ring || oldDot != dot;
}

QPointF LostTimePainter::dotCentre(QSizeF size, double progress) {
  const QPointF c(size.width() / 2, size.height() / 2);
  const double r = radiusOf(size);
  // Progress 0 lies at -64.8 degrees, right of the top and inside the ring's gap; 0.25 lies at
  // 25.2 degrees.
  const double b = progress * 2 * kPi - 0.36 * kPi;
  return c + QPointF(r * std::cos(b), r * std::sin(b));
}

void LostTimePainter::paint(QPainter* painter) {
  const QSizeF size(width(), height());
  const QPointF c(size.width() / 2, size.height() / 2);
  const double r = radiusOf(size);
  painter->setRenderHint(QPainter::Antialiasing);

  // The ring: open by 0.64π around the top. Angles grow clockwise on screen; QPainter's arcs
  // grow counter-clockwise in sixteenths of a degree.
  QPen ring(withAlpha(ringColor_, 0.24), 1.2);
  ring.setCapStyle(Qt::FlatCap);
  painter->setPen(ring);
  painter->setBrush(Qt::NoBrush);
  const QRectF circle(c.x() - r, c.y() - r, 2 * r, 2 * r);
  // From -32.4 degrees the arc runs 244.8 clockwise to 212.4, which leaves a gap of 115.2 centred
  // on the top.
  const double startDegrees = -0.18 * 180;
  const double sweepDegrees = 1.36 * 180;
  painter->drawArc(circle, static_cast<int>(std::lround(-startDegrees * 16)),
                   static_cast<int>(std::lround(-sweepDegrees * 16)));

  // Twelve ticks, the quarters longer and bolder.
  for (int i = 0; i < 12; ++i) {
    // The quarter turn taken off puts tick 0 at the top and tick 3 at the right.
    const double a = (i / 12.0) * 2 * kPi - kPi / 2;
    const bool quarter = i % 3 == 0;
    const double inner = r + (quarter ? 11 : 15);
    // Needs a shorter side above 200: at 200 the radius is 78, and 78 + 22 already reaches the
    // edge.
    const double outer = r + 22;
    QPen tick(withAlpha(ringColor_, 0.5), quarter ? 2 : 1);
    tick.setCapStyle(Qt::RoundCap);
    painter->setPen(tick);
    const QPointF direction(std::cos(a), std::sin(a));
    painter->drawLine(c + direction * inner, c + direction * outer);
  }

  // The dot with its glow.
  const QPointF p = dotCentre(size, progress_);
  painter->setPen(Qt::NoPen);
  GlowDisc::paint(*painter, p, 18, withAlpha(dotColor_, 0.18), 12);
  painter->setBrush(dotColor_);
  painter->drawEllipse(p, 8, 8);
}

}  // namespace meridale
