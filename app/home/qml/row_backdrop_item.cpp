/*
 * Keeps an invisible rectangle node over the item and marks it dirty at each paint update, so that
 * on the software renderer a changed moment repaints the item's whole box.
 */
#include "row_backdrop_item.h"

#include <QQuickWindow>
#include <QSGRectangleNode>
#include <QSGRendererInterface>

namespace meridale {

RowBackdropItem::RowBackdropItem(QQuickItem* parent) : QQuickItem(parent) {
  // Without this flag Qt Quick never calls updatePaintNode.
  setFlag(ItemHasContents);
}

void RowBackdropItem::setMoment(double value) {
  if (value == moment_) return;
  moment_ = value;
  emit momentChanged();
  update();
}

QSGNode* RowBackdropItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
  QQuickWindow* shown = window();
  if (shown == nullptr ||
      shown->rendererInterface()->graphicsApi() != QSGRendererInterface::Software) {
    // The old node belongs to this function, which deletes it before answering with none.
    delete old;
    return nullptr;
  }
  auto* node = static_cast<QSGRectangleNode*>(old);
  if (node == nullptr) {
    node = shown->createRectangleNode();
    node->setColor(Qt::transparent);
  }
  node->setRect(boundingRect());
  // Drawn again even where nothing of it moved: that is what it is for.
  node->markDirty(QSGNode::DirtyMaterial);
  return node;
}

}  // namespace meridale
