#pragma once

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QPointer>
#include <QQuickItemGrabResult>
#include <QQuickPaintedItem>
#include <QSharedPointer>

namespace meridale {

// Frosted glass for scene graphs that draw no shader effects (the software one): a blurred copy
// of `sourceRect` of `source` (the content behind), in a stadium of this item's size. The copy is
// made once — a picture of `source`, blurred on the CPU — and made again when the source's size,
// `sourceRect`, this item's size or the window changes, or on refresh().
class FrostedBackdrop : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* source READ source WRITE setSource NOTIFY sourceChanged)
  // In the source's coordinates; the whole source when empty.
  Q_PROPERTY(QRectF sourceRect READ sourceRect WRITE setSourceRect NOTIFY sourceRectChanged)
  // In logical pixels.
  Q_PROPERTY(qreal sigma READ sigma WRITE setSigma NOTIFY sigmaChanged)
  // How many blurred copies have been made: one more each time a new copy is shown.
  Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

 public:
  explicit FrostedBackdrop(QQuickItem* parent = nullptr);

  QQuickItem* source() const { return source_; }
  void setSource(QQuickItem* source);
  QRectF sourceRect() const { return sourceRect_; }
  void setSourceRect(const QRectF& rect);
  qreal sigma() const { return sigma_; }
  void setSigma(qreal sigma);
  int revision() const { return revision_; }

  // Makes the copy again, for a source whose content changed without a change of size.
  Q_INVOKABLE void refresh();

  void paint(QPainter* painter) override;

 signals:
  void sourceChanged();
  void sourceRectChanged();
  void sigmaChanged();
  void revisionChanged();

 protected:
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  void itemChange(ItemChange change, const ItemChangeData& data) override;

 private:
  void scheduleGrab();
  void grab();
  void take(const QImage& picture, QSizeF sourceSize);

  QPointer<QQuickItem> source_;
  QMetaObject::Connection sourceWidth_;
  QMetaObject::Connection sourceHeight_;
  QRectF sourceRect_;
  qreal sigma_ = 10;
  QSharedPointer<QQuickItemGrabResult> pending_;
  bool scheduled_ = false;
  bool again_ = false;
  QImage frost_;
  int revision_ = 0;
};

}  // namespace meridale
