/*
 * Three small items that turn outside values into geometry or a signal: a header placed by scroll
 * values, a gap that fits the direction of its parent, and a watcher for the scene position of its
 * first child. In the first two, the setters lead to one relayout that works everything out afresh
 * and emits changed. The third is driven by the window's frames instead.
 */
#include "ui/layout_items.h"

#include <QQuickWindow>

namespace meridale {

SliverOptionallyPinnedHeader::SliverOptionallyPinnedHeader(QQuickItem* parent)
    : QQuickItem(parent) {
  // The height follows the paint extent and may be less than the content needs; clipping hides the
  // rest.
  setClip(true);
}

void SliverOptionallyPinnedHeader::setPinned(bool pinned) {
  if (pinned_ == pinned) return;
  pinned_ = pinned;
  relayout();
}

void SliverOptionallyPinnedHeader::setExtent(qreal extent) {
  if (extent_ == extent) return;
  extent_ = extent;
  relayout();
}

void SliverOptionallyPinnedHeader::setScrollOffset(qreal offset) {
  if (constraints_.scrollOffset == offset) return;
  constraints_.scrollOffset = offset;
  relayout();
}

void SliverOptionallyPinnedHeader::setOverlap(qreal overlap) {
  if (constraints_.overlap == overlap) return;
  constraints_.overlap = overlap;
  relayout();
}

void SliverOptionallyPinnedHeader::setRemainingPaintExtent(qreal extent) {
  if (constraints_.remainingPaintExtent == extent) return;
  constraints_.remainingPaintExtent = extent;
  relayout();
}

void SliverOptionallyPinnedHeader::relayout() {
  geometry_ = pinnedHeaderGeometry(constraints_, extent_);
  // Unpinned, the header simply scrolls away with the content.
  if (!pinned_) {
    // With no overlap and an extent of 50, an offset of 30 puts the header at -30. From 50 on it
    // rests at -50, just out of sight, however far the content scrolls. Height and visibility
    // still come from pinnedHeaderGeometry.
    geometry_.paintOrigin = constraints_.overlap - std::min(constraints_.scrollOffset, extent_);
  }
  setY(geometry_.paintOrigin);
  setHeight(std::max<qreal>(0, geometry_.paintExtent));
  setVisible(geometry_.visible);
  emit changed();
}

namespace {
// Too thin to be seen, yet more than 0.
constexpr qreal kCross = 0.001;
}  // namespace

PlatformSpacing::PlatformSpacing(QQuickItem* parent) : QQuickItem(parent) {}

void PlatformSpacing::setOtherPlatforms(const QVariant& gap) {
  other_ = gap;
  relayout();
}

void PlatformSpacing::setThisPlatform(const QVariant& gap) {
  this_ = gap;
  relayout();
}

void PlatformSpacing::setGeneral(const QVariant& gap) {
  general_ = gap;
  relayout();
}

qreal PlatformSpacing::spacing() const {
  auto opt = [](const QVariant& v) -> std::optional<qreal> {
    // An unset or null value becomes nullopt rather than 0, so a gap that wasn't given stays
    // distinct from a gap of zero.
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toReal();
  };
  return platformSpacing(opt(other_), opt(this_), opt(general_));
}

// Goes by class name, which also matches types derived from these two. Without a parent, or under
// one of another kind, the gap runs horizontally.
bool PlatformSpacing::vertical() const {
  QQuickItem* parent = parentItem();
  if (parent == nullptr) return false;
  return parent->inherits("QQuickColumn") || parent->inherits("QQuickColumnLayout");
}

void PlatformSpacing::itemChange(ItemChange change, const ItemChangeData& data) {
  QQuickItem::itemChange(change, data);
  // The direction depends on the parent, so a new one may swap width and height.
  if (change == ItemParentHasChanged) relayout();
}

void PlatformSpacing::componentComplete() {
  QQuickItem::componentComplete();
  relayout();
}

// A gap of 8 is 0.001 by 8 in a Column, 8 by 0.001 in a Row, and 8 by 0 under a plain item. A gap
// of 0 stays empty on both sides, so Row and Column skip it.
void PlatformSpacing::relayout() {
  const qreal gap = spacing();
  const bool down = vertical();
  // Row and Column skip children with an empty side, so the cross side is a sliver, not 0.
  const qreal cross =
      gap > 0 && parentItem() != nullptr && (parentItem()->inherits("QQuickRow") || down) ? kCross
                                                                                          : 0;
  setImplicitWidth(down ? cross : gap);
  setImplicitHeight(down ? gap : cross);
  emit changed();
}

ChildChangeListener::ChildChangeListener(QQuickItem* parent) : QQuickItem(parent) {}

void ChildChangeListener::itemChange(ItemChange change, const ItemChangeData& data) {
  QQuickItem::itemChange(change, data);
  if (change != ItemSceneChange) return;
  // Drops the former window's frames. When the item leaves a scene, data.window is null and no new
  // connection is made.
  disconnect(frames_);
  window_ = data.window;
  if (window_) {
    frames_ =
        connect(window_, &QQuickWindow::afterAnimating, this, &ChildChangeListener::checkPosition);
  }
}

// Runs at each frame once the animations have moved, and compares the origin of the first child in
// scene coordinates. Having no child is a state of its own, so gaining the first or losing the
// last counts as a move as well. Other children, or a change of size alone, go unnoticed.
void ChildChangeListener::checkPosition() {
  const QList<QQuickItem*> children = childItems();
  std::optional<QPointF> position;
  if (!children.isEmpty()) position = children.first()->mapToScene(QPointF(0, 0));
  if (position == last_) return;
  last_ = position;
  // The frame is under way: whoever listens acts after it.
  QMetaObject::invokeMethod(this, &ChildChangeListener::childMoved, Qt::QueuedConnection);
}

}  // namespace meridale
