#include "shadowed_text_item.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

#include <ui/blurred_mask.h>

namespace meridale {

namespace {

struct ShadowLayer {
  QRgb color;
  double dy;
  double blur;
};

// Soft and near, then softer and further.
constexpr ShadowLayer kLayers[] = {
    {0x3A000000, 0, 0},
    {0x33000000, 1, 1.73},
    {0x2D000000, 2, 4.33},
};

}  // namespace

ShadowedTextItem::ShadowedTextItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  relayout();
}

template <typename T>
void ShadowedTextItem::set(T& field, const T& value) {
  if (field == value) return;
  field = value;
  relayout();
  emit changed();
  update();
}

void ShadowedTextItem::setText(const QString& value) {
  set(text_, value);
}
void ShadowedTextItem::setSuffix(const QString& value) {
  set(suffix_, value);
}
void ShadowedTextItem::setFontSize(double value) {
  set(fontSize_, value);
}
void ShadowedTextItem::setSuffixSize(double value) {
  set(suffixSize_, value);
}
void ShadowedTextItem::setFontWeight(int value) {
  set(fontWeight_, value);
}
void ShadowedTextItem::setFontFamily(const QString& value) {
  set(fontFamily_, value);
}
void ShadowedTextItem::setColor(const QColor& value) {
  set(color_, value);
}
void ShadowedTextItem::setShadowLayers(int value) {
  set(shadowLayers_, value);
}

QFont ShadowedTextItem::font(double size) const {
  QFont f(fontFamily_);
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
  f.setWeight(static_cast<QFont::Weight>(fontWeight_));
  return f;
}

void ShadowedTextItem::relayout() {
  const QFontMetricsF main(font(fontSize_));
  const QFontMetricsF small(font(suffixSize_));
  // Line height 1: the line is as tall as the font size; the baseline sits where the font's
  // ascent places it within that.
  const double ascent = main.ascent();
  const double descent = main.descent();
  baseline_ = fontSize_ * ascent / (ascent + descent);
  textWidth_ =
      main.horizontalAdvance(text_) + (suffix_.isEmpty() ? 0.0 : small.horizontalAdvance(suffix_));
  setImplicitSize(std::ceil(textWidth_), fontSize_);
}

void ShadowedTextItem::paint(QPainter* painter) {
  if (text_.isEmpty() && suffix_.isEmpty()) return;
  const QFont mainFont = font(fontSize_);
  const QFont suffixFont = font(suffixSize_);
  const double x = 0;
  const double y = baseline_;
  QPainterPath path;
  path.addText(x, y, mainFont, text_);
  const double suffixX = x + QFontMetricsF(mainFont).horizontalAdvance(text_);
  if (!suffix_.isEmpty()) path.addText(suffixX, y, suffixFont, suffix_);

  painter->setRenderHint(QPainter::Antialiasing);
  const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  const int layers = std::clamp(shadowLayers_, 0, 3);
  for (int i = 0; i < layers; ++i) {
    const ShadowLayer& layer = kLayers[i];
    const QColor color = QColor::fromRgba(layer.color);
    if (layer.blur <= 0) {
      painter->fillPath(path.translated(0, layer.dy), color);
      continue;
    }
    const QByteArray key = QStringLiteral("clock-text|%1|%2|%3|%4|%5|%6")
                               .arg(text_, suffix_)
                               .arg(fontSize_)
                               .arg(suffixSize_)
                               .arg(fontWeight_)
                               .arg(fontFamily_)
                               .toUtf8();
    const auto mask = BlurredMaskCache::shared().mask(key, path, shadowSigma(layer.blur), dpr);
    paintBlurredMask(*painter, *mask, color, QPointF(0, layer.dy));
  }
  painter->setPen(color_);
  painter->setFont(mainFont);
  painter->drawText(QPointF(x, y), text_);
  if (!suffix_.isEmpty()) {
    painter->setFont(suffixFont);
    painter->drawText(QPointF(suffixX, y), suffix_);
  }
}

}  // namespace meridale
