#pragma once

#include <QtQml/qqmlregistration.h>
#include <QQuickPaintedItem>

namespace meridale {

// The coach hints' hand ("assets/vectors/drag_hand.svg"), drawn as a vector at its size. It takes
// no pointer input.
class DragHandItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(DragHand)

 public:
  explicit DragHandItem(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
};

}  // namespace meridale
