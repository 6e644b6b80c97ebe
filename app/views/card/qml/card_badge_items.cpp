/*
 * Draws three small Qt Quick items: a round avatar disc or ring, a rounded text chip, and a
 * rectangle whose edges fade out. Setters store a value and request an update when it differs; the
 * scene graph then calls updatePaintNode, which builds a key from the inputs that shape the
 * picture and asks one shared store for it. Items with equal keys can therefore share a picture,
 * so a new property that alters the drawing must also go into the key. The disc and the chip are
 * drawn with a QPainter through showPicture, while the scrim computes its own pixels.
 */
#include "card_badge_items.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <vector>

#include "line_metrics.h"
#include "shared_pictures.h"

namespace meridale {

namespace {

// One store serves all three item types. Each key therefore starts with its own word ("avatar",
// "chip", "scrim"), which keeps the pictures of different types apart.
SharedPictures& badgePictures() {
  static SharedPictures pictures(2 * 1024 * 1024);
  return pictures;
}

QFont pixelFont(const QString& family, double size, QFont::Weight weight = QFont::Normal) {
  QFont font(family);
  // QFont needs a pixel size above 0, so the rounded size is held to at least 1: 13.5 gives 14 and
  // 0.3 gives 1.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
  font.setWeight(weight);
  return font;
}

// Paints a shared picture of the item's size for `key` (the item's look).
template <typename Paint>
QSGNode* showPicture(QQuickItem& item, QSGNode* old, QByteArray key, Paint&& paint) {
  auto* node = static_cast<SharedPictureNode*>(old);
  QQuickWindow* shown = item.window();
  if (shown == nullptr || item.width() <= 0 || item.height() <= 0) {
    // Returning null tells the scene graph that the item has no node; the old one belongs to this
    // function by then, so it has to be deleted here.
    delete node;
    return nullptr;
  }
  const qreal dpr = shown->effectiveDevicePixelRatio();
  // Rounded up so that a part pixel at the edge is still covered: 20.5 wide at a ratio of 1.5 is
  // 30.75, hence 31 pixels.
  const QSize pixels(static_cast<int>(std::ceil(item.width() * dpr)),
                     static_cast<int>(std::ceil(item.height() * dpr)));
  appendToKey(key, item.width());
  appendToKey(key, item.height());
  appendToKey(key, dpr);
  if (node == nullptr) node = new SharedPictureNode(shown);
  node->followScaleOf(item);
  // The callback holds `paint` by reference, so it may only run during this call and must not be
  // kept.
  node->show(badgePictures(), shown, key, pixels, dpr, QRectF(QPointF(), item.size()),
             [&paint](QPainter& painter) {
               painter.setRenderHint(QPainter::Antialiasing);
               painter.setRenderHint(QPainter::TextAntialiasing);
               paint(painter);
             });
  return node;
}

// The 0.5 wide white border of a Rectangle whose radius is half its width: a ring between the
// outer circle and one 0.5 within it.
void paintRing(QPainter& painter, const QRectF& box) {
  QPainterPath ring;
  ring.addEllipse(box);
  ring.addEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
  // The inner ellipse is enclosed twice, which odd-even counts as outside. Winding fill would
  // paint the whole disc white.
  ring.setFillRule(Qt::OddEvenFill);
  painter.fillPath(ring, Qt::white);
}

}  // namespace

AvatarDiscItem::AvatarDiscItem(QQuickItem* parent) : QQuickItem(parent) {
  setFlag(ItemHasContents);
}

// An equal value returns early, so it neither signals a change nor asks for a repaint.
template <typename T>
void AvatarDiscItem::set(T& field, const T& value) {
  if (field == value) return;
  field = value;
  emit changed();
  update();
}

void AvatarDiscItem::setDisc(bool value) {
  set(disc_, value);
}
void AvatarDiscItem::setGlyph(const QString& value) {
  set(glyph_, value);
}
void AvatarDiscItem::setGlyphFamily(const QString& value) {
  set(glyphFamily_, value);
}
void AvatarDiscItem::setGlyphSize(double value) {
  set(glyphSize_, value);
}
void AvatarDiscItem::setIconColor(const QColor& value) {
  set(iconColor_, value);
}
void AvatarDiscItem::setDiscTop(const QColor& value) {
  set(discTop_, value);
}
void AvatarDiscItem::setDiscBottom(const QColor& value) {
  set(discBottom_, value);
}

int AvatarDiscItem::paintedPictures() {
  // The store is common to all three classes, so this figure also covers chips and scrims.
  return badgePictures().painted();
}

void AvatarDiscItem::paint(QPainter& painter) const {
  const QRectF box(QPointF(), size());
  if (disc_) {
    QLinearGradient shade(box.topLeft(), box.bottomLeft());
    shade.setColorAt(0, discTop_);
    shade.setColorAt(1, discBottom_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    painter.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
    paintRing(painter, box);
    if (!glyph_.isEmpty()) {
      // Centred as a text item anchored in the middle: its line box on whole pixels.
      const QFont font = pixelFont(glyphFamily_, glyphSize_);
      const LineMetrics text = lineMetrics(font, glyph_);
      // With a box 40 wide and high, an advance of 21.3 and a line of 18.2 + 5.1, x is (40 − 22) /
      // 2 = 9 and y is (40 − 24) / 2 = 8. drawText takes the baseline, hence y plus the ascent,
      // 26.2.
      const double x = std::round((box.width() - std::ceil(text.advance)) / 2);
      const double y = std::round((box.height() - std::ceil(text.ascent + text.descent)) / 2);
      painter.setFont(font);
      painter.setPen(iconColor_);
      painter.drawText(QPointF(x, y + text.ascent), glyph_);
    }
  }
  // Without a disc this ring is the whole picture. With one it goes over the glyph as well, and
  // the second pass makes the thin antialiased line denser.
  paintRing(painter, box);
}

QSGNode* AvatarDiscItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
  QByteArray key("avatar");
  appendToKey(key, disc_);
  // Without a disc only the ring is drawn, so the other properties stay out of the key and
  // ring-only avatars of one size and pixel ratio share a picture.
  if (disc_) {
    appendToKey(key, glyph_);
    appendToKey(key, glyphFamily_);
    appendToKey(key, glyphSize_);
    appendToKey(key, iconColor_.rgba64());
    appendToKey(key, discTop_.rgba64());
    appendToKey(key, discBottom_.rgba64());
  }
  return showPicture(*this, old, std::move(key), [this](QPainter& painter) { paint(painter); });
}

ChipLabelItem::ChipLabelItem(QQuickItem* parent) : QQuickItem(parent) {
  setFlag(ItemHasContents);
}

// Measured once its properties are all set: each font measured on the way (the default family,
// the default size) would load a font engine the chip never uses.
void ChipLabelItem::componentComplete() {
  QQuickItem::componentComplete();
  relayout();
}

template <typename T>
void ChipLabelItem::set(T& field, const T& value, bool measure) {
  if (field == value) return;
  field = value;
  // Measured before changed() goes out, so handlers find an implicit size that already fits the
  // new value. Colours pass `measure` as false because they don't affect the line.
  if (measure && isComponentComplete()) relayout();
  emit changed();
  update();
}

void ChipLabelItem::setText(const QString& value) {
  set(text_, value, true);
}
void ChipLabelItem::setFontFamily(const QString& value) {
  set(fontFamily_, value, true);
}
void ChipLabelItem::setFontSize(double value) {
  set(fontSize_, value, true);
}
void ChipLabelItem::setTextColor(const QColor& value) {
  set(textColor_, value, false);
}
void ChipLabelItem::setFill(const QColor& value) {
  set(fill_, value, false);
}

int ChipLabelItem::paintedPictures() {
  return badgePictures().painted();
}

QFont ChipLabelItem::font() const {
  return pixelFont(fontFamily_, fontSize_);
}

// The 8 and 4 added are margins of 4 at each side and 2 above and below, and must match the text
// position in paint(). An advance of 30.2 with a line of 9.6 + 2.7 gives 39 by 17, and the kept
// ascent puts the baseline at 11.6.
void ChipLabelItem::relayout() {
  const LineMetrics box = lineMetrics(font(), text_);
  ascent_ = box.ascent;
  // As a text item's implicit size: whole pixels around its line.
  setImplicitSize(std::ceil(box.advance) + 8, std::ceil(box.ascent + box.descent) + 4);
}

void ChipLabelItem::paint(QPainter& painter) const {
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill_);
  painter.drawRoundedRect(QRectF(QPointF(), size()), 4, 4);
  if (text_.isEmpty()) return;
  painter.setFont(font());
  painter.setPen(textColor_);
  painter.drawText(QPointF(4, 2 + ascent_), text_);
}

QSGNode* ChipLabelItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
  // The ascent is left out because it follows from the text, family and size.
  QByteArray key("chip");
  appendToKey(key, text_);
  appendToKey(key, fontFamily_);
  appendToKey(key, fontSize_);
  appendToKey(key, textColor_.rgba64());
  appendToKey(key, fill_.rgba64());
  return showPicture(*this, old, std::move(key), [this](QPainter& painter) { paint(painter); });
}

InkScrimItem::InkScrimItem(QQuickItem* parent) : QQuickItem(parent) {
  setFlag(ItemHasContents);
}

void InkScrimItem::setColor(const QColor& value) {
  if (color_ == value) return;
  color_ = value;
  emit changed();
  update();
}

void InkScrimItem::setFeather(double value) {
  if (feather_ == value) return;
  feather_ = value;
  emit changed();
  update();
}

void InkScrimItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  // A move alone keeps the picture; a new size needs another one.
  if (newGeometry.size() != oldGeometry.size()) update();
}

int InkScrimItem::paintedPictures() {
  return badgePictures().painted();
}

QSGNode* InkScrimItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
  auto* node = static_cast<SharedPictureNode*>(old);
  QQuickWindow* shown = window();
  if (shown == nullptr || width() <= 0 || height() <= 0) {
    delete node;
    return nullptr;
  }
  const qreal dpr = shown->effectiveDevicePixelRatio();
  const QSize pixels(static_cast<int>(std::ceil(width() * dpr)),
                     static_cast<int>(std::ceil(height() * dpr)));
  const QColor opaque = color_.toRgb();
  QByteArray key("scrim");
  appendToKey(key, opaque.rgba());
  appendToKey(key, feather_);
  // The pixels depend on the device size alone, so widths of 40.2 and 40.4 at a ratio of 1 both
  // become 41 and can share a picture.
  appendToKey(key, pixels.width());
  appendToKey(key, pixels.height());
  appendToKey(key, dpr);
  if (node == nullptr) node = new SharedPictureNode(shown);
  node->followScaleOf(*this);
  // The minimum keeps the division below from being by zero. At 0.5 even the outermost pixel
  // centres lie on the inner box, so a feather of 0 gives a solid rectangle.
  const double feather = std::max(0.5, feather_ * dpr);
  // Made pixel by pixel: eased by the distance to the inner box, so its corners round off.
  node->showMade(
      badgePictures(), shown, key, pixels, dpr, QRectF(QPointF(), size()), [&](QImage& image) {
        const double right = pixels.width() - feather, bottom = pixels.height() - feather;
        // Distance from a pixel centre to the inner box along one axis, 0 within it.
        auto outside = [feather](double at, double end) {
          return std::max({feather - at, at - end, 0.0});
        };
        const int red = opaque.red(), green = opaque.green(), blue = opaque.blue();
        std::vector<double> across(static_cast<std::size_t>(pixels.width()));
        for (int x = 0; x < pixels.width(); ++x) across[x] = outside(x + 0.5, right);
        // A row's pixels follow from how far it lies past the inner box alone: the rows within
        // it (most of a scrim's rows) are made once and copied.
        const QRgb* within = nullptr;
        for (int y = 0; y < pixels.height(); ++y) {
          const double dy = outside(y + 0.5, bottom);
          auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
          if (dy == 0 && within != nullptr) {
            std::copy(within, within + pixels.width(), row);
            continue;
          }
          for (int x = 0; x < pixels.width(); ++x) {
            // An S-curve from clear to solid. With a feather of 10, column 5 of a row within the
            // inner box has its centre at 5.5, so it lies 4.5 out: t is 0.55 and alpha 147. The
            // colour's own alpha plays no part.
            const double t = std::clamp(1 - std::hypot(across[x], dy) / feather, 0.0, 1.0);
            const int a = static_cast<int>(std::lround(255 * t * t * (3 - 2 * t)));
            row[x] = qPremultiply(qRgba(red, green, blue, a));
          }
          // Points into the image itself, so later rows copy from a finished row above them.
          if (dy == 0) within = row;
        }
      });
  return node;
}

}  // namespace meridale
