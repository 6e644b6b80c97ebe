#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QQuickItem>
#include <QRectF>

namespace meridale {

// One line of plain text shown as a picture of itself, laid out as a Text item of one line lays
// it out (cut short with an ellipsis at its end when it is wider than the item, its letters at
// the start, or at the end when mirrored, as a Text aligned left shows them). A Text draws its
// letters again at every frame its region is drawn: over a card's sky, which changes at every
// step of a scrub, the letters cost several times what their picture costs to blend. The
// picture is made in the frame of any change (text, font, ink or width), and lines that look
// alike share one.
class TextLineItem : public QQuickItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(TextLine)
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged FINAL)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged FINAL)
  Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged FINAL)
  // The letters' end at the start: as the layout mirrors, right to left.
  Q_PROPERTY(bool mirrored READ mirrored WRITE setMirrored NOTIFY mirroredChanged FINAL)
  // As a Text's aligned left: at the right when mirrored.
  Q_PROPERTY(int effectiveHorizontalAlignment READ effectiveHorizontalAlignment NOTIFY
                 mirroredChanged FINAL)
  // As a Text's: the width of the line shown, and whether it is cut short.
  Q_PROPERTY(double contentWidth READ contentWidth NOTIFY laidOut FINAL)
  Q_PROPERTY(bool truncated READ truncated NOTIFY laidOut FINAL)

 public:
  explicit TextLineItem(QQuickItem* parent = nullptr);

  QString text() const { return text_; }
  void setText(const QString& value);
  QColor color() const { return color_; }
  void setColor(const QColor& value);
  QFont font() const { return font_; }
  void setFont(const QFont& value);
  bool mirrored() const { return mirrored_; }
  void setMirrored(bool value);
  int effectiveHorizontalAlignment() const { return mirrored_ ? Qt::AlignRight : Qt::AlignLeft; }
  double contentWidth() const { return contentWidth_; }
  bool truncated() const { return truncated_; }

  // How many line pictures were painted in this process (each a miss of the shared ones).
  static int paintedPictures();

 signals:
  void textChanged();
  void colorChanged();
  void fontChanged();
  void mirroredChanged();
  void laidOut();

 protected:
  void componentComplete() override;
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

 private:
  // The text's own size, for a new text or font.
  void measure();
  // The line as the item's width shows it.
  void layOut();

  QString text_;
  QColor color_ = Qt::black;
  QFont font_;
  bool mirrored_ = false;
  double naturalWidth_ = 0;
  double contentWidth_ = 0;
  bool truncated_ = false;
  // The line as shown: its glyphs (their baseline placed within the item) and their bounds.
  QList<QGlyphRun> runs_;
  QRectF inked_;
  QString shown_;
  QString fontKey_;
};

}  // namespace meridale
