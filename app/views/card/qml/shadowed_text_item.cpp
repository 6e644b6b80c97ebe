#include "shadowed_text_item.h"

#include <QCache>
#include <QGlyphRun>
#include <QPainter>
#include <QQuickWindow>
#include <QRawFont>
#include <QTextCharFormat>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>

#include <ui/blurred_mask.h>

#include "line_metrics.h"
#include "shared_pictures.h"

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

// One glyph's shadow in one layer: blurred and tinted once per font, glyph, layer and pixel
// ratio, so a clock that changes its text every minute (or every scrub step) blurs nothing new.
// The glyphs' shadows side by side match the blurred line: glyphs do not overlap, and where
// their halos meet the tints add up within a fraction of a per cent.
struct GlyphShadow {
  QImage image;
  QPointF origin;
};

GlyphShadow glyphShadow(const QRawFont& font, quint32 glyph, int layer, qreal dpr) {
  static QCache<QByteArray, GlyphShadow> cache(4 * 1024 * 1024);
  QByteArray key = font.familyName().toUtf8();
  key += '|' + QByteArray::number(font.pixelSize()) + '|' + QByteArray::number(font.weight()) +
         '|' + QByteArray::number(int(font.style())) + '|' + QByteArray::number(glyph) + '|' +
         QByteArray::number(layer) + '@' + QByteArray::number(dpr, 'g', 4);
  if (const GlyphShadow* hit = cache.object(key)) return *hit;
  const ShadowLayer& look = kLayers[layer];
  const BlurredMask mask = blurPath(font.pathForGlyph(glyph), shadowSigma(look.blur), dpr);
  GlyphShadow made{{}, mask.origin};
  tintBlurredMask(mask, QColor::fromRgba(look.color), made.image);
  cache.insert(key, new GlyphShadow(made), std::max<qsizetype>(1, made.image.sizeInBytes()));
  return made;
}

// The line as one paragraph: the text, then the suffix at its own size, placed by the
// bidirectional algorithm in a paragraph whose direction is that of its first strong character,
// as a text item lays out the same text. A right-to-left day period ("١٠:٣٠" and " م") so comes
// to the left of the digits, and a left-to-right one after them.
std::unique_ptr<QTextLayout> layOutLine(const QFont& mainFont, const QFont& suffixFont,
                                        const QString& text, const QString& suffix) {
  const QString whole = text + suffix;
  auto layout = std::make_unique<QTextLayout>(whole, mainFont);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
  option.setTextDirection(whole.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
  layout->setTextOption(option);
  if (!suffix.isEmpty()) {
    QTextLayout::FormatRange range;
    range.start = static_cast<int>(text.size());
    range.length = static_cast<int>(suffix.size());
    range.format.setFont(suffixFont);
    layout->setFormats({range});
  }
  layout->beginLayout();
  layout->createLine();
  layout->endLayout();
  return layout;
}

// Where a laid-out line's glyph positions go: their baseline at y 0, the line's start at x 0.
QPointF lineOrigin(const QTextLayout& layout) {
  const QTextLine line = layout.lineAt(0);
  return {-line.naturalTextRect().left(), -line.ascent()};
}

// A shaped line's glyphs, ready to paint. Clocks show the same few lines on many cards and
// repaint them on every scrub step: each is shaped once.
struct ShapedLine {
  QList<QGlyphRun> runs;
  QPointF origin;
};

ShapedLine shapedLine(const QFont& mainFont, const QFont& suffixFont, const QString& text,
                      const QString& suffix) {
  static QCache<QString, ShapedLine> cache(1024);
  QString key = mainFont.family();
  for (const int field : {mainFont.pixelSize(), suffixFont.pixelSize(), int(mainFont.weight())})
    key += QChar(0x1F) + QString::number(field);
  key += QChar(0x1F) + text + QChar(0x1F) + suffix;
  if (const ShapedLine* hit = cache.object(key)) return *hit;
  const std::unique_ptr<QTextLayout> layout = layOutLine(mainFont, suffixFont, text, suffix);
  auto* made = new ShapedLine{layout->glyphRuns(), lineOrigin(*layout)};
  const ShapedLine result = *made;
  cache.insert(key, made);
  return result;
}

// The line's shadow in one layer, its baseline starting at `at`.
void paintLineShadow(QPainter& painter, const ShapedLine& line, QPointF at, int layer, qreal dpr) {
  const QPointF shift = at + line.origin + QPointF(0, kLayers[layer].dy);
  for (const QGlyphRun& run : line.runs) {
    const QRawFont raw = run.rawFont();
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
      const GlyphShadow shadow = glyphShadow(raw, glyphs[i], layer, dpr);
      if (!shadow.image.isNull())
        painter.drawImage(shift + positions[i] + shadow.origin, shadow.image);
    }
  }
}

void paintLine(QPainter& painter, const ShapedLine& line, QPointF at) {
  for (const QGlyphRun& run : line.runs) painter.drawGlyphRun(at + line.origin, run);
}

SharedPictures& linePictures() {
  static SharedPictures pictures(4 * 1024 * 1024);
  return pictures;
}

}  // namespace

ShadowedTextItem::ShadowedTextItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setImplicitSize(0, fontSize_);
}

// Measured once its properties are all set: each font measured on the way (the default family,
// the default size) would load a font engine the line never uses.
void ShadowedTextItem::componentComplete() {
  QQuickPaintedItem::componentComplete();
  relayout();
  emit changed();
}

template <typename T>
void ShadowedTextItem::set(T& field, const T& value) {
  if (field == value) return;
  field = value;
  if (isComponentComplete()) relayout();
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
  if (fontSize_ != value) fonts_.reset();
  set(fontSize_, value);
}
void ShadowedTextItem::setSuffixSize(double value) {
  if (suffixSize_ != value) fonts_.reset();
  set(suffixSize_, value);
}
void ShadowedTextItem::setFontWeight(int value) {
  if (fontWeight_ != value) fonts_.reset();
  set(fontWeight_, value);
}
void ShadowedTextItem::setFontFamily(const QString& value) {
  if (fontFamily_ != value) fonts_.reset();
  set(fontFamily_, value);
}
void ShadowedTextItem::setColor(const QColor& value) {
  // Only the paint changes.
  if (color_ == value) return;
  color_ = value;
  emit changed();
  update();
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

const ShadowedTextItem::Fonts& ShadowedTextItem::fonts() const {
  if (!fonts_) {
    Fonts made{font(fontSize_), font(suffixSize_), {}, {}};
    made.mainKey = lineMetricsFontKey(made.main);
    made.suffixKey = lineMetricsFontKey(made.suffix);
    fonts_ = std::move(made);
  }
  return *fonts_;
}

void ShadowedTextItem::relayout() {
  const Fonts& fonts = this->fonts();
  const LineMetrics main = lineMetrics(fonts.main, fonts.mainKey, text_);
  // Line height 1: the line is as tall as the font size; the baseline sits where the font's
  // ascent places it within that.
  baseline_ = fontSize_ * main.ascent / (main.ascent + main.descent);
  textWidth_ =
      main.advance +
      (suffix_.isEmpty() ? 0.0 : lineMetrics(fonts.suffix, fonts.suffixKey, suffix_).advance);
  setImplicitSize(std::ceil(textWidth_), fontSize_);
}

void ShadowedTextItem::paint(QPainter* painter) {
  if (text_.isEmpty() && suffix_.isEmpty()) return;
  const ShapedLine line = shapedLine(fonts().main, fonts().suffix, text_, suffix_);
  const QPointF at(0, baseline_);

  painter->setRenderHint(QPainter::Antialiasing);
  const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  const int layers = std::clamp(shadowLayers_, 0, 3);
  for (int i = 0; i < layers; ++i) {
    const ShadowLayer& layer = kLayers[i];
    if (layer.blur <= 0) {
      // Unblurred: the text itself in the shadow's colour.
      painter->setPen(QColor::fromRgba(layer.color));
      paintLine(*painter, line, at + QPointF(0, layer.dy));
      continue;
    }
    paintLineShadow(*painter, line, at, i, dpr);
  }
  painter->setPen(color_);
  paintLine(*painter, line, at);
}

QRectF ShadowedTextItem::boxOf(int from, int length) const {
  const std::unique_ptr<QTextLayout> layout =
      layOutLine(fonts().main, fonts().suffix, text_, suffix_);
  QRectF box;
  for (const QGlyphRun& run : layout->glyphRuns(from, length)) box = box.united(run.boundingRect());
  return box.translated(lineOrigin(*layout) + QPointF(0, baseline_));
}

int ShadowedTextItem::paintedPictures() {
  return linePictures().painted();
}

QSGNode* ShadowedTextItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
  auto* node = static_cast<SharedPictureNode*>(old);
  QQuickWindow* shown = window();
  if (shown == nullptr || width() <= 0 || height() <= 0 || (text_.isEmpty() && suffix_.isEmpty())) {
    delete node;
    return nullptr;
  }
  const qreal dpr = shown->effectiveDevicePixelRatio();
  const QSize pixels(static_cast<int>(std::ceil(width() * dpr)),
                     static_cast<int>(std::ceil(height() * dpr)));
  QByteArray key;
  key.reserve(128);
  appendToKey(key, text_);
  appendToKey(key, suffix_);
  appendToKey(key, fontFamily_);
  appendToKey(key, fontSize_);
  appendToKey(key, suffixSize_);
  appendToKey(key, fontWeight_);
  appendToKey(key, color_.rgba64());
  appendToKey(key, shadowLayers_);
  appendToKey(key, baseline_);
  appendToKey(key, pixels.width());
  appendToKey(key, pixels.height());
  appendToKey(key, dpr);
  appendToKey(key, antialiasing());
  if (node == nullptr) node = new SharedPictureNode(shown);
  node->followScaleOf(*this);
  // Painted here, on the frame's thread: a line is glyphs and their blurred shadows blitted,
  // none a fill of many spans, so no step of a scrub (a new clock text on every card) waits
  // for Qt's pool.
  node->showMade(linePictures(), shown, key, pixels, dpr, QRectF(QPointF(), size()),
                 [this](QImage& image) {
                   image.fill(Qt::transparent);
                   QPainter painter(&image);
                   // As the scene graph's own painted node paints a smooth item.
                   painter.setRenderHint(QPainter::Antialiasing, antialiasing());
                   painter.setRenderHint(QPainter::SmoothPixmapTransform, antialiasing());
                   paint(&painter);
                 });
  return node;
}

}  // namespace meridale
