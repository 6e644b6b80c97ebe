#include "popovers/overlay_layer.h"

#include <l10n/app_localizations.h>
#include <l10n/locale_lookup.h>

#include <stdexcept>

#include "popovers/sign_post_items.h"

namespace meridale {

OverlayLayer::OverlayLayer(QQuickItem* parent) : QQuickItem(parent) {}

void OverlayLayer::insert(QQuickItem* entry) {
  if (entry == nullptr) return;
  prune();
  entries_.removeAll(entry);
  entries_.append(entry);
  entry->setParentItem(this);
  entry->setPosition(QPointF(0, 0));
  entry->setSize(size());
  for (qsizetype i = 0; i < entries_.size(); ++i) entries_[i]->setZ(static_cast<qreal>(i));
  emit entriesChanged();
}

void OverlayLayer::remove(QQuickItem* entry) {
  if (entry == nullptr || !entries_.contains(entry)) return;
  entries_.removeAll(entry);
  if (entry->parentItem() == this) {
    entry->setVisible(false);
    entry->setParentItem(nullptr);
  }
  emit entriesChanged();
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
