/*
 * Drives a page's scale and opacity through a zoom transition while its shared titles keep their
 * size. Role, progress and running changes all lead to apply(), which computes the page's look,
 * counter-scales the shared items and switches the snapshot layer. The shared items are gathered
 * once when a run starts, so items added during it are not compensated.
 */
#include "ui/zoom_transition.h"

#include <QMatrix4x4>

namespace meridale {
namespace {

constexpr auto kSharedName = "app-title";

// Scales an item by `scale` about `origin`, in its own coordinates.
class CounterScale : public QQuickTransform {
 public:
  using QQuickTransform::QQuickTransform;
  void set(QPointF origin, qreal scale) {
    if (origin == origin_ && scale == scale_) return;
    origin_ = origin;
    scale_ = scale;
    update();
  }
  void applyTo(QMatrix4x4* matrix) const override {
    // Leaving the matrix alone at scale 1 spares the two translations, which would cancel out
    // anyway.
    if (scale_ == 1) return;
    matrix->translate(static_cast<float>(origin_.x()), static_cast<float>(origin_.y()));
    matrix->scale(static_cast<float>(scale_), static_cast<float>(scale_));
    matrix->translate(static_cast<float>(-origin_.x()), static_cast<float>(-origin_.y()));
  }

 private:
  QPointF origin_;
  qreal scale_ = 1;
};

// Does not look below a match: the match's own transform already covers its descendants, and a
// second one would compensate twice.
void collectShared(QQuickItem* item, QList<QPointer<QQuickTransform>>& out) {
  for (QQuickItem* child : item->childItems()) {
    if (child->objectName() == QLatin1String(kSharedName)) {
      // Parented to the item it scales, so it dies with that item and placeShared() can find the
      // item through parent().
      auto* transform = new CounterScale(child);
      transform->appendToItem(child);
      out.append(transform);
    } else {
      collectShared(child, out);
    }
  }
}

}  // namespace

ZoomPage* ZoomTransition::qmlAttachedProperties(QObject* object) {
  return new ZoomPage(object);
}

ZoomPage::ZoomPage(QObject* page) : QObject(page), page_(qobject_cast<QQuickItem*>(page)) {}

void ZoomPage::setRole(Role role) {
  if (role_ == role) return;
  role_ = role;
  apply();
}

void ZoomPage::setProgress(qreal progress) {
  if (progress_ == progress) return;
  progress_ = progress;
  apply();
}

void ZoomPage::setRunning(bool running) {
  if (running_ == running) return;
  running_ = running;
  // Deleting a transform takes it off its item.
  for (const auto& transform : shared_) delete transform.data();
  shared_.clear();
  if (running_ && page_) collectShared(page_, shared_);
  apply();
}

void ZoomPage::apply() {
  if (!page_) return;
  qreal scale = 1;
  qreal opacity = 1;
  // Outside a run the page returns to full scale and opacity whatever progress says, and the
  // snapshot goes off.
  if (running_) {
    const auto role = static_cast<ZoomRole>(role_);
    scale = zoomScale(role, progress_);
    opacity = zoomOpacity(role, progress_);
  }
  page_->setTransformOrigin(QQuickItem::Center);
  page_->setScale(scale);
  page_->setOpacity(opacity);
  placeShared(scale);
  setSnapshot(running_ && zoomWantsSnapshot(scale, opacity));
  emit changed();
}

void ZoomPage::placeShared(qreal pageScale) {
  const QPointF centre(page_->width() / 2, page_->height() / 2);
  for (const auto& transform : shared_) {
    auto* item = transform ? qobject_cast<QQuickItem*>(transform->parent()) : nullptr;
    if (item == nullptr) continue;
    // Scaling by 1 / s about the page's centre undoes the page's scale by s about that centre.
    QQuickItem* parent = item->parentItem();
    // The transform works in the item's own coordinates, so the page's centre is mapped to the
    // parent and the item's position taken off. For a 400 by 300 page at scale 0.8 and an item at
    // (20, 10) directly in it, the origin is (180, 140) and the scale 1.25.
    const QPointF inParent = parent != nullptr ? parent->mapFromItem(page_, centre) : centre;
    static_cast<CounterScale*>(transform.data())
        ->set(inParent - item->position(), pageScale > 0 ? 1 / pageScale : 1);
  }
}

void ZoomPage::setSnapshot(bool on) {
  if (snapshot_ == on) return;
  snapshot_ = on;
  QObject* layer = page_->property("layer").value<QObject*>();
  if (layer == nullptr) return;
  // Smoothing is set before the layer is enabled, so its first use is already filtered.
  layer->setProperty("smooth", true);
  layer->setProperty("enabled", on);
}

}  // namespace meridale
