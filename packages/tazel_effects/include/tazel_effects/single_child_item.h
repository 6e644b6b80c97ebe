#pragma once

#include <QPointer>
#include <QQuickItem>

namespace meridale {

// An item that holds one child item and takes its implicit size from the child's size. The
// effect views and drivers are such wrappers, so they stack over one child without a layout of
// their own. In QML the first item declared inside becomes the child; the child keeps its own
// size (a card of 280 × 120 stays 280 × 120 whatever wraps it).
class SingleChildItem : public QQuickItem {
  Q_OBJECT

 public:
  explicit SingleChildItem(QQuickItem* parent = nullptr);

  QQuickItem* child() const { return child_; }
  // Takes `child` over as this item's content (the old one stays this item's, hidden).
  void setChild(QQuickItem* child);

 protected:
  // The box this item takes in a layout for a child of the given size; by default the same.
  virtual QSizeF boxFor(QSizeF childSize) const { return childSize; }
  // Where the child stands; by default at the top left corner.
  virtual QPointF childPosition() const { return {0, 0}; }
  // Helper items of the wrapper itself never become its content.
  virtual bool isOwnItem(QQuickItem*) const { return false; }
  // Recomputes the box and places the child; called when the child's size changes.
  void relayout();
  // After each relayout(), with the child in its place.
  virtual void childLaidOut() {}

  void itemChange(ItemChange change, const ItemChangeData& data) override;

 private:
  QPointer<QQuickItem> child_;
  QMetaObject::Connection widthChanged_;
  QMetaObject::Connection heightChanged_;
};

}  // namespace meridale
