/*
 * Decides when an anchored overlay must be placed again and leaves the placing to its controller.
 * Changes of controller, box, direction, size, window or active state end in requestReposition(),
 * which waits until after the frame and then calls the controller's updateOverlayPosition() with
 * this item as the layer. A request counter ties the scheduled callbacks to the latest state.
 */
#include "popovers/anchored_overlay_entry.h"

namespace meridale {

AnchoredOverlayEntry::AnchoredOverlayEntry(QQuickItem* parent) : QQuickItem(parent) {}

void AnchoredOverlayEntry::setController(AnchoredOverlayController* controller) {
  if (controller_ == controller) return;
  disconnect(recalculate_);
  controller_ = controller;
  if (controller_) {
    recalculate_ = connect(controller_, &AnchoredOverlayController::recalculateRequested, this,
                           &AnchoredOverlayEntry::requestReposition);
  }
  emit controllerChanged();
  requestReposition();
}

void AnchoredOverlayEntry::setOverlayBox(QQuickItem* box) {
  if (overlayBox_ == box) return;
  // Without this, the old box would go on asking for positions when its size changes.
  if (overlayBox_) overlayBox_->disconnect(this);
  overlayBox_ = box;
  // A box that takes a new size is placed again.
  if (overlayBox_) {
    connect(overlayBox_, &QQuickItem::widthChanged, this, &AnchoredOverlayEntry::requestReposition);
    connect(overlayBox_, &QQuickItem::heightChanged, this,
            &AnchoredOverlayEntry::requestReposition);
  }
  emit overlayBoxChanged();
  requestReposition();
}

void AnchoredOverlayEntry::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  // Requests made while active lapse.
  ++requestCount_;
  emit activeChanged();
  requestReposition();
}

void AnchoredOverlayEntry::setRightToLeft(bool value) {
  if (rightToLeft_ == value) return;
  rightToLeft_ = value;
  emit rightToLeftChanged();
  requestReposition();
}

void AnchoredOverlayEntry::requestReposition() {
  if (!active_ || !isComponentComplete() || !controller_ || window() == nullptr) return;
  // Requests within one frame collapse into the last. If three calls take numbers 5, 6 and 7, the
  // callbacks for 5 and 6 find 7 in requestCount_ and return, so the overlay is placed once.
  const int request = ++requestCount_;
  QPointer<AnchoredOverlayEntry> self(this);
  controller_->scheduler().addPostFrameCallback([self, request] {
    // Checked again because the entry may have been deleted, switched off or taken out of its
    // window since the request.
    if (!self || !self->active_ || self->requestCount_ != request || !self->controller_ ||
        self->window() == nullptr) {
      return;
    }
    ++self->positionings_;
    self->controller_->updateOverlayPosition(self, self->overlayBox_, self->rightToLeft_);
  });
}

void AnchoredOverlayEntry::componentComplete() {
  QQuickItem::componentComplete();
  requestReposition();
}

void AnchoredOverlayEntry::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  if (newGeometry.size() != oldGeometry.size()) requestReposition();
}

void AnchoredOverlayEntry::itemChange(ItemChange change, const ItemChangeData& data) {
  QQuickItem::itemChange(change, data);
  if (change != ItemSceneChange) return;
  // Out of a window pending requests lapse; back in one, it positions again.
  ++requestCount_;
  if (data.window != nullptr) requestReposition();
}

}  // namespace meridale
