#pragma once

#include <QtQml/qqmlregistration.h>
#include <QQuickItem>

namespace meridale {

// A list row's backdrop, which shows nothing. On the software scene graph it is drawn again
// with its row whenever `moment` moves. A scrub draws every card in view again at each step
// anyway; with the gaps between the cards drawn too, the window's area to draw again is one
// rectangle instead of one per card, and the software renderer goes over that area for every
// node it draws (a few rectangles per node, many more where the area is many pieces). It finds
// the area going over the nodes from the front and draws it going from the back: a row has one
// under its card and one over it, so that its whole box comes first either way. Other scene
// graphs get no node.
class RowBackdropItem : public QQuickItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(RowBackdrop)
  Q_PROPERTY(double moment READ moment WRITE setMoment NOTIFY momentChanged)

 public:
  explicit RowBackdropItem(QQuickItem* parent = nullptr);

  double moment() const { return moment_; }
  void setMoment(double value);

 signals:
  void momentChanged();

 protected:
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

 private:
  double moment_ = 0;
};

}  // namespace meridale
