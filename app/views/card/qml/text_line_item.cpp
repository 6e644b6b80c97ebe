/*
 * Lays out one line of text, cut to the item's width, and shows it as a picture from a store
 * shared by the whole process. A new text or font runs measure(), which finds the natural width
 * and then calls layOut(); a new width or mirroring runs layOut() alone, and a new colour only
 * asks for a repaint. layOut() leaves the glyph runs, their bounds and the shown string in
 * members, from which updatePaintNode() builds the picture and its key. Layout waits for
 * componentComplete(), so the initial properties are measured once, together.
 */
#include "text_line_item.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QQuickWindow>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>

#include "shared_pictures.h"

namespace meridale {

namespace {

SharedPictures& linePictures() {
  static SharedPictures pictures(2 * 1024 * 1024);
  return pictures;
}

// As a Text lays out its one line: unwrapped, at the fonts' own (unhinted) advances, aligned in
// a line of `width` as a Text aligned left is (at the right when mirrored; the paragraph's
// direction, that of its first strong letter, turns either).
void layOutOneLine(QTextLayout& layout, bool mirrored, double width) {
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setUseDesignMetrics(true);
  option.setAlignment(mirrored ? Qt::AlignRight : Qt::AlignLeft);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (line.isValid()) {
    // A negative width leaves the line unbounded: measure() passes -1 to learn the natural width.
    if (width >= 0) line.setLineWidth(width);
    line.setPosition(QPointF(0, 0));
  }
  layout.endLayout();
}

}  // namespace

TextLineItem::TextLineItem(QQuickItem* parent) : QQuickItem(parent) {
  setFlag(ItemHasContents);
}

void TextLineItem::componentComplete() {
  QQuickItem::componentComplete();
  measure();
}

void TextLineItem::setText(const QString& value) {
  if (text_ == value) return;
  text_ = value;
  if (isComponentComplete()) measure();
  emit textChanged();
}

void TextLineItem::setColor(const QColor& value) {
  // Only the paint changes.
  if (color_ == value) return;
  color_ = value;
  update();
  emit colorChanged();
}

void TextLineItem::setFont(const QFont& value) {
  // Both tests must agree before the font counts as unchanged, because the font's key becomes part
  // of the picture's key.
  if (font_ == value && font_.key() == value.key()) return;
  font_ = value;
  fontKey_ = font_.key();
  if (isComponentComplete()) measure();
  emit fontChanged();
}

void TextLineItem::setMirrored(bool value) {
  if (mirrored_ == value) return;
  mirrored_ = value;
  if (isComponentComplete()) layOut();
  emit mirroredChanged();
}

void TextLineItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  // Height plays no part in eliding or aligning, so only a new width needs another layout.
  if (newGeometry.width() != oldGeometry.width() && isComponentComplete()) layOut();
}

void TextLineItem::measure() {
  QTextLayout layout(text_, font_);
  layOutOneLine(layout, false, -1);
  const QTextLine line = layout.lineAt(0);
  naturalWidth_ = line.isValid() ? line.naturalTextWidth() : 0;
  const double height = line.isValid() ? line.height() : QFontMetricsF(font_).height();
  setBaselineOffset(line.isValid() ? line.ascent() : QFontMetricsF(font_).ascent());
  // naturalWidth_ must be set by now: without an explicit width, the new implicit width resizes
  // the item, and geometryChange() runs layOut() from inside this call. The layOut() below still
  // serves the case where the width stays as it was.
  setImplicitSize(naturalWidth_, std::ceil(height));
  layOut();
}

void TextLineItem::layOut() {
  const double room = width();
  const bool cut = naturalWidth_ > room;
  const QString shown = cut ? QFontMetricsF(font_).elidedText(text_, Qt::ElideRight, room) : text_;
  QTextLayout layout(shown, font_);
  layOutOneLine(layout, mirrored_, room);
  const QTextLine line = layout.lineAt(0);
  const double content = line.isValid() && !shown.isEmpty() ? line.naturalTextWidth() : 0;
  runs_ = shown.isEmpty() ? QList<QGlyphRun>() : layout.glyphRuns();
  inked_ = QRectF();
  for (const QGlyphRun& run : runs_) inked_ = inked_.united(run.boundingRect());
  shown_ = shown;
  update();
  // Signals only when a published value changes, so bindings on them don't run again after a
  // layout that came out the same.
  if (cut != truncated_ || content != contentWidth_) {
    truncated_ = cut;
    contentWidth_ = content;
    emit laidOut();
  }
}

int TextLineItem::paintedPictures() {
  return linePictures().painted();
}

// Runs in the scene graph's sync step, while the UI thread is held, which is why it may read the
// members without a lock.
QSGNode* TextLineItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
  auto* node = static_cast<SharedPictureNode*>(old);
  QQuickWindow* shown = window();
  if (shown == nullptr || runs_.isEmpty() || inked_.isEmpty() || color_.alpha() == 0) {
    // Returning null takes the item's node out of the scene, so the old one has to be deleted
    // here.
    delete node;
    return nullptr;
  }
  const qreal dpr = shown->effectiveDevicePixelRatio();
  // The letters' bounds with a pixel around them for their antialiased edges: a letter may
  // reach past the item's box, as a Text's letters do.
  const QPoint from(static_cast<int>(std::floor(inked_.left() * dpr)) - 1,
                    static_cast<int>(std::floor(inked_.top() * dpr)) - 1);
  const QPoint to(static_cast<int>(std::ceil(inked_.right() * dpr)) + 1,
                  static_cast<int>(std::ceil(inked_.bottom() * dpr)) + 1);
  // For example, at a ratio of 2 ink from 0.4 to 50.3 covers device pixels 0.8 to 100.6: `from` is
  // 0 - 1 = -1, `to` is 101 + 1 = 102, and the picture is 103 pixels wide.
  const QSize pixels(to.x() - from.x(), to.y() - from.y());
  QByteArray key;
  key.reserve(160);
  // Whatever the painting below depends on has to be in the key, or two lines that look different
  // would share a picture. The elided string stands for the glyphs, and the width for where
  // right-aligned letters fall.
  appendToKey(key, shown_);
  appendToKey(key, fontKey_);
  appendToKey(key, color_.rgba64());
  appendToKey(key, width());
  appendToKey(key, mirrored_);
  appendToKey(key, dpr);
  if (node == nullptr) node = new SharedPictureNode(shown);
  node->followScaleOf(*this);
  node->showMade(linePictures(), shown, key, pixels, dpr, QRectF(QPointF(), size()),
                 [&](QImage& image) {
                   image.fill(Qt::transparent);
                   // The offset only travels with the image; it's the translate below that moves
                   // the drawing. `from` is in device pixels and the glyphs in item units, hence
                   // the division: -2 at a ratio of 2 shifts the letters by 1 unit.
                   image.setOffset(from);
                   QPainter painter(&image);
                   painter.translate(-QPointF(from) / dpr);
                   painter.setPen(color_);
                   for (const QGlyphRun& run : runs_) painter.drawGlyphRun(QPointF(), run);
                 });
  return node;
}

}  // namespace meridale
