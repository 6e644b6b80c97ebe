#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QFont>

#include <QQuickPaintedItem>
#include <optional>

namespace meridale {

// One line of a clock: a text and an optional suffix at its own size on the same baseline, in
// the order a text item would show the two as one text (a right-to-left day period before the
// digits, at their left), over layered soft shadows (two or three layers: none, one down
// blurred 1.73, two down blurred 4.33). Each glyph's blurred shadow is cached per font, size and
// layer.
class ShadowedTextItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(ShadowedText)
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed FINAL)
  Q_PROPERTY(QString suffix READ suffix WRITE setSuffix NOTIFY changed FINAL)
  Q_PROPERTY(double fontSize READ fontSize WRITE setFontSize NOTIFY changed FINAL)
  Q_PROPERTY(double suffixSize READ suffixSize WRITE setSuffixSize NOTIFY changed FINAL)
  Q_PROPERTY(int fontWeight READ fontWeight WRITE setFontWeight NOTIFY changed FINAL)
  Q_PROPERTY(QString fontFamily READ fontFamily WRITE setFontFamily NOTIFY changed FINAL)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed FINAL)
  Q_PROPERTY(int shadowLayers READ shadowLayers WRITE setShadowLayers NOTIFY changed FINAL)
  // Where the text's baseline lies, from the item's top.
  Q_PROPERTY(double textBaseline READ textBaseline NOTIFY changed FINAL)

 public:
  explicit ShadowedTextItem(QQuickItem* parent = nullptr);

  QString text() const { return text_; }
  void setText(const QString& value);
  QString suffix() const { return suffix_; }
  void setSuffix(const QString& value);
  double fontSize() const { return fontSize_; }
  void setFontSize(double value);
  double suffixSize() const { return suffixSize_; }
  void setSuffixSize(double value);
  int fontWeight() const { return fontWeight_; }
  void setFontWeight(int value);
  QString fontFamily() const { return fontFamily_; }
  void setFontFamily(const QString& value);
  QColor color() const { return color_; }
  void setColor(const QColor& value);
  int shadowLayers() const { return shadowLayers_; }
  void setShadowLayers(int value);
  double textBaseline() const { return baseline_; }
  // Where the characters [from, from + length) of the line (the text, then the suffix) are
  // painted, in the item's coordinates: the bounds of their glyphs.
  Q_INVOKABLE QRectF boxOf(int from, int length) const;

  void paint(QPainter* painter) override;
  // Lines that look alike share one picture (and, per window, one texture): cards in one zone
  // show the same clock texts.
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
  // How many line pictures were painted in this process (each a miss of the shared ones).
  static int paintedPictures();

 protected:
  void componentComplete() override;

 signals:
  void changed();

 private:
  template <typename T>
  void set(T& field, const T& value);
  // The line's font and its suffix's, with their keys for lineMetrics: made again only after
  // their family, size or weight changed, not for every new text.
  struct Fonts {
    QFont main;
    QFont suffix;
    QString mainKey;
    QString suffixKey;
  };
  const Fonts& fonts() const;
  QFont font(double size) const;
  void relayout();

  QString text_;
  QString suffix_;
  double fontSize_ = 14;
  double suffixSize_ = 10;
  int fontWeight_ = 400;
  QString fontFamily_;
  QColor color_ = Qt::white;
  int shadowLayers_ = 3;
  double baseline_ = 0;
  double textWidth_ = 0;
  mutable std::optional<Fonts> fonts_;
};

}  // namespace meridale
