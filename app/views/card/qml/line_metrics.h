#pragma once

#include <QFont>
#include <QString>

namespace meridale {

// A one-line text's advance and its font's ascent and descent.
struct LineMetrics {
  double ascent = 0;
  double descent = 0;
  double advance = 0;
};

// Measured once per font (family, pixel size and weight) and text: clocks, chips and avatar
// glyphs show the same few texts on many cards, and shaping them again on every scrub step
// costs more than everything else a card does then.
LineMetrics lineMetrics(const QFont& font, const QString& text);

// The font's part of what lineMetrics remembers a text's metrics by: an item that measures
// every new text in the same font makes it once.
QString lineMetricsFontKey(const QFont& font);
LineMetrics lineMetrics(const QFont& font, const QString& fontKey, const QString& text);

}  // namespace meridale
