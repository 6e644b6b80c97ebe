/*
 * Holds overlay entries as full-size children stacked in the order they were inserted, and finds
 * the layer that serves a given item. While an entry marked readFirst is present, the layer moves
 * itself to the front of its parent's children, so that its content comes first in the item tree,
 * and goes back once the last such entry is gone. Entries are held by guarded pointers, so one
 * deleted elsewhere turns null and is skipped or pruned.
 */
#include "popovers/overlay_layer.h"

#include <l10n/app_localizations.h>
#include <l10n/locale_lookup.h>

#include <algorithm>
#include <stdexcept>

#include "popovers/sign_post_items.h"

namespace meridale {

OverlayLayer::OverlayLayer(QQuickItem* parent) : QQuickItem(parent) {}

void OverlayLayer::insert(QQuickItem* entry, bool readFirst) {
  if (entry == nullptr) return;
  prune();
  // An entry inserted a second time moves to the end of the list and so to the top of the stack.
  entries_.removeAll(entry);
  entries_.append(entry);
  readFirst_.removeAll(entry);
  if (readFirst) {
    readFirst_.append(entry);
    // An entry deleted without being taken out no longer holds the layer first.
    connect(entry, &QObject::destroyed, this, &OverlayLayer::placeInTree,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
  }
  placeInTree();
  entry->setParentItem(this);
  entry->setPosition(QPointF(0, 0));
  entry->setSize(size());
  for (qsizetype i = 0; i < entries_.size(); ++i) entries_[i]->setZ(static_cast<qreal>(i));
  emit entriesChanged();
}

void OverlayLayer::remove(QQuickItem* entry) {
  if (entry == nullptr || !entries_.contains(entry)) return;
  entries_.removeAll(entry);
  readFirst_.removeAll(entry);
  if (entry->parentItem() == this) {
    entry->setVisible(false);
    entry->setParentItem(nullptr);
  }
  placeInTree();
  emit entriesChanged();
}

void OverlayLayer::placeInTree() {
  readFirst_.removeAll(QPointer<QQuickItem>());
  QQuickItem* parent = parentItem();
  if (parent == nullptr) return;
  const QList<QQuickItem*> siblings = parent->childItems();
  if (!readFirst_.isEmpty()) {
    // Already moved or already in front: the resting place and z must not be overwritten, as they
    // are needed for the way back.
    if (movedFirst_ || siblings.isEmpty() || siblings.front() == this) return;
    movedFirst_ = true;
    const qsizetype at = siblings.indexOf(this);
    stoodAfter_ = at > 0 ? siblings[at - 1] : nullptr;
    restingZ_ = z();
    // Drawn over the siblings it now comes before: the stacking of equal z follows the tree.
    qreal over = restingZ_;
    for (QQuickItem* sibling : siblings) {
      // With the layer at z 1 and siblings at 0 and 2, the result is 3, one above the highest
      // sibling.
      if (sibling != this) over = std::max(over, sibling->z() + 1);
    }
    setZ(over);
    stackBefore(siblings.front());
    return;
  }
  if (!movedFirst_) return;
  movedFirst_ = false;
  // The old neighbour may have been deleted or moved to another parent; then only the z is
  // restored.
  if (stoodAfter_ && stoodAfter_->parentItem() == parent) stackAfter(stoodAfter_);
  setZ(restingZ_);
}

bool OverlayLayer::contains(QQuickItem* entry) const {
  return entries_.contains(entry);
}

int OverlayLayer::count() const {
  int n = 0;
  for (const auto& entry : entries_) n += entry ? 1 : 0;
  return n;
}

QList<QQuickItem*> OverlayLayer::entries() const {
  QList<QQuickItem*> out;
  for (const auto& entry : entries_) {
    if (entry) out.append(entry);
  }
  return out;
}

void OverlayLayer::prune() {
  entries_.removeAll(QPointer<QQuickItem>());
}

void OverlayLayer::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  for (const auto& entry : entries_) {
    if (entry) entry->setSize(newGeometry.size());
  }
}

// Climbs from the context and tests, at each level, the item itself and then its direct children
// from last to first. A layer that is a sibling of some ancestor is therefore found too, and the
// closest level wins.
OverlayLayer* OverlayLayer::nearest(QQuickItem* context) {
  for (QQuickItem* item = context; item != nullptr; item = item->parentItem()) {
    if (auto* layer = qobject_cast<OverlayLayer*>(item)) return layer;
    const QList<QQuickItem*> children = item->childItems();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      if (auto* layer = qobject_cast<OverlayLayer*>(*it)) return layer;
    }
  }
  return nullptr;
}

QObject* Popovers::signPostOverlayOf(QQuickItem* context) const {
  return SignPostOverlay::of(context);
}

QString Popovers::dismissLabel(QQuickItem* context) const {
  return AppLocalizations::of(context).commonDismiss();
}

}  // namespace meridale
