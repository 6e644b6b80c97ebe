#pragma once

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QPointer>
#include <QQuickItem>

namespace meridale {

// The layer over a navigator's pages where pop-overs, tutorial signs and dropdown menus are
// shown: entries fill it, the last inserted on top. It takes no input of its own, so presses
// reach the pages wherever no entry takes them.
class OverlayLayer : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int count READ count NOTIFY entriesChanged)

 public:
  explicit OverlayLayer(QQuickItem* parent = nullptr);

  // Shows `entry` above the others; it is sized to the layer. The caller keeps owning it.
  // `readFirst` (a sign standing over the pages): while it is shown the layer comes first among
  // its siblings in the item tree, still drawn over them, so that a screen reader, which reads
  // the tree in order, reaches it before the pages it covers.
  Q_INVOKABLE void insert(QQuickItem* entry, bool readFirst = false);
  // Takes `entry` out (it stays alive); nothing when it is not shown here.
  Q_INVOKABLE void remove(QQuickItem* entry);
  Q_INVOKABLE bool contains(QQuickItem* entry) const;
  int count() const;
  QList<QQuickItem*> entries() const;

  // The layer for `context`: at each item up its parent chain, an OverlayLayer that is the item
  // itself or one of its children (the topmost); none when there is none.
  static OverlayLayer* nearest(QQuickItem* context);

 signals:
  void entriesChanged();

 protected:
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

 private:
  void prune();
  // First among the siblings while an entry read first is shown; back where it stood after.
  void placeInTree();

  QList<QPointer<QQuickItem>> entries_;
  QList<QPointer<QQuickItem>> readFirst_;
  // Where the layer stood before it was moved first: the sibling before it, and its own z.
  bool movedFirst_ = false;
  QPointer<QQuickItem> stoodAfter_;
  qreal restingZ_ = 0;
};

class SignPostOverlay;

// Helpers for views: `Popovers.layerOf(item)`, `Popovers.signPostOverlayOf(item)`.
class Popovers : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;
  Q_INVOKABLE meridale::OverlayLayer* layerOf(QQuickItem* context) const {
    return OverlayLayer::nearest(context);
  }
  Q_INVOKABLE QObject* signPostOverlayOf(QQuickItem* context) const;
  // The acknowledgement of a tutorial sign, in the language of the view.
  Q_INVOKABLE QString dismissLabel(QQuickItem* context) const;
};

}  // namespace meridale
