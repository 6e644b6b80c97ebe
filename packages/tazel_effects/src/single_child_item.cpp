/*
 * Wraps one child item, takes its implicit size from it and lays it out again whenever its size
 * changes.
 */
#include "tazel_effects/single_child_item.h"

namespace meridale {

SingleChildItem::SingleChildItem(QQuickItem* parent) : QQuickItem(parent) {}

void SingleChildItem::setChild(QQuickItem* child) {
  if (child == child_) return;
  disconnect(widthChanged_);
  disconnect(heightChanged_);
  if (child_ != nullptr) child_->setVisible(false);
  // Set before the reparenting below, which reports the item to itemChange; with child_ still null
  // there, setChild would run twice.
  child_ = child;
  if (child_ != nullptr) {
    if (child_->parentItem() != this) child_->setParentItem(this);
    // Made from C++ without an owner: the wrapper owns it (QML sets its own owners).
    if (child_->parent() == nullptr) child_->setParent(this);
    child_->setVisible(true);
    widthChanged_ = connect(child_, &QQuickItem::widthChanged, this, &SingleChildItem::relayout);
    heightChanged_ = connect(child_, &QQuickItem::heightChanged, this, &SingleChildItem::relayout);
  }
  relayout();
}

void SingleChildItem::relayout() {
  if (child_ == nullptr) {
    setImplicitSize(0, 0);
    return;
  }
  const QSizeF box = boxFor(child_->size());
  setImplicitSize(box.width(), box.height());
  child_->setPosition(childPosition());
  // Comes last, as a subclass may need the final position: EffectWidget places its picture from
  // it.
  childLaidOut();
}

void SingleChildItem::itemChange(ItemChange change, const ItemChangeData& data) {
  if (change == ItemChildAddedChange && child_ == nullptr && !isOwnItem(data.item)) {
    setChild(data.item);
  } else if (change == ItemChildRemovedChange && data.item == child_) {
    // An item taken away from outside must not stay behind as child_.
    setChild(nullptr);
  }
  QQuickItem::itemChange(change, data);
}

}  // namespace meridale
