#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QQuickItem>
#include <QString>

namespace meridale {

// The avatar's icon disc and its thin white ring in one picture: the disc shading from
// `discTop` to `discBottom` with its own ring and the glyph centred on it, then the ring that
// frames photos too. Without the disc (over a photo) only that ring. Avatars alike (the same
// glyph, colours and size) share the picture, as card skies do.
class AvatarDiscItem : public QQuickItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(AvatarDisc)
  Q_PROPERTY(bool disc READ disc WRITE setDisc NOTIFY changed FINAL)
  Q_PROPERTY(QString glyph READ glyph WRITE setGlyph NOTIFY changed FINAL)
  Q_PROPERTY(QString glyphFamily READ glyphFamily WRITE setGlyphFamily NOTIFY changed FINAL)
  Q_PROPERTY(double glyphSize READ glyphSize WRITE setGlyphSize NOTIFY changed FINAL)
  Q_PROPERTY(QColor iconColor READ iconColor WRITE setIconColor NOTIFY changed FINAL)
  Q_PROPERTY(QColor discTop READ discTop WRITE setDiscTop NOTIFY changed FINAL)
  Q_PROPERTY(QColor discBottom READ discBottom WRITE setDiscBottom NOTIFY changed FINAL)

 public:
  explicit AvatarDiscItem(QQuickItem* parent = nullptr);

  bool disc() const { return disc_; }
  void setDisc(bool value);
  QString glyph() const { return glyph_; }
  void setGlyph(const QString& value);
  QString glyphFamily() const { return glyphFamily_; }
  void setGlyphFamily(const QString& value);
  double glyphSize() const { return glyphSize_; }
  void setGlyphSize(double value);
  QColor iconColor() const { return iconColor_; }
  void setIconColor(const QColor& value);
  QColor discTop() const { return discTop_; }
  void setDiscTop(const QColor& value);
  QColor discBottom() const { return discBottom_; }
  void setDiscBottom(const QColor& value);

  // How many avatar pictures were painted in this process (each a miss of the shared ones).
  static int paintedPictures();

 signals:
  void changed();

 protected:
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

 private:
  template <typename T>
  void set(T& field, const T& value);
  void paint(QPainter& painter) const;

  bool disc_ = true;
  QString glyph_;
  QString glyphFamily_;
  double glyphSize_ = 16;
  QColor iconColor_ = Qt::black;
  QColor discTop_ = Qt::white;
  QColor discBottom_ = QColor(0xff, 0xff, 0xff, 0xbf);
};

// A one-line label on a rounded tinted box, the box 4 wider on each side and 2 taller above and
// below than the text, as the card's difference chip shows it (in white at 70 % by default).
// Chips alike share the picture.
class ChipLabelItem : public QQuickItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(ChipLabel)
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed FINAL)
  Q_PROPERTY(QString fontFamily READ fontFamily WRITE setFontFamily NOTIFY changed FINAL)
  Q_PROPERTY(double fontSize READ fontSize WRITE setFontSize NOTIFY changed FINAL)
  Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY changed FINAL)
  Q_PROPERTY(QColor fill READ fill WRITE setFill NOTIFY changed FINAL)

 public:
  explicit ChipLabelItem(QQuickItem* parent = nullptr);

  QString text() const { return text_; }
  void setText(const QString& value);
  QString fontFamily() const { return fontFamily_; }
  void setFontFamily(const QString& value);
  double fontSize() const { return fontSize_; }
  void setFontSize(double value);
  QColor textColor() const { return textColor_; }
  void setTextColor(const QColor& value);
  QColor fill() const { return fill_; }
  void setFill(const QColor& value);

  static int paintedPictures();

 signals:
  void changed();

 protected:
  void componentComplete() override;
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

 private:
  template <typename T>
  void set(T& field, const T& value, bool measure);
  QFont font() const;
  void relayout();
  void paint(QPainter& painter) const;

  QString text_;
  QString fontFamily_;
  double fontSize_ = 12;
  QColor textColor_ = QColor::fromRgbF(1, 1, 1, 0.7);
  QColor fill_ = Qt::transparent;
  double ascent_ = 0;
};

// A soft veil behind texts over a sky, where the sky alone does not let them read: `color` at
// full strength over the item less `feather` on each side, fading out smoothly across the
// feather. Its strength is the item's opacity, so a scrub that changes it repaints nothing;
// veils of one colour and size share the picture.
class InkScrimItem : public QQuickItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(InkScrim)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed FINAL)
  Q_PROPERTY(double feather READ feather WRITE setFeather NOTIFY changed FINAL)

 public:
  explicit InkScrimItem(QQuickItem* parent = nullptr);

  QColor color() const { return color_; }
  void setColor(const QColor& value);
  double feather() const { return feather_; }
  void setFeather(double value);

  static int paintedPictures();

 signals:
  void changed();

 protected:
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

 private:
  QColor color_ = Qt::black;
  double feather_ = 10;
};

}  // namespace meridale
