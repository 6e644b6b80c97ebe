/*
 * Measures one-line texts through one static cache, keyed by the font's key followed by the text,
 * so font metrics are built only on a miss.
 */
#include "line_metrics.h"

#include <QCache>
#include <QChar>
#include <QFontMetricsF>

namespace meridale {

// The closing separator keeps the weight's digits apart from a text appended next, such as 400 and
// "12:30".
QString lineMetricsFontKey(const QFont& font) {
  // The card's fonts differ only in family, pixel size and weight.
  return font.family() + QChar(0x1F) + QString::number(font.pixelSize()) + QChar(0x1F) +
         QString::number(font.weight()) + QChar(0x1F);
}

LineMetrics lineMetrics(const QFont& font, const QString& text) {
  return lineMetrics(font, lineMetricsFontKey(font), text);
}

LineMetrics lineMetrics(const QFont& font, const QString& fontKey, const QString& text) {
  static QCache<QString, LineMetrics> cache(4096);
  const QString key = fontKey + text;
  if (const LineMetrics* hit = cache.object(key)) return *hit;
  const QFontMetricsF metrics(font);
  auto* made = new LineMetrics{metrics.ascent(), metrics.descent(),
                               text.isEmpty() ? 0.0 : metrics.horizontalAdvance(text)};
  // Copied before the insert, which hands ownership to the cache, free to delete the entry.
  const LineMetrics result = *made;
  cache.insert(key, made);
  return result;
}

}  // namespace meridale
