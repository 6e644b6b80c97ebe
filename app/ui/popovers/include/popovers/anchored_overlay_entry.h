#pragma once

#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>

#include "popovers/anchored_overlay_controller.h"

namespace meridale {

struct AnchoredOverlayControllerForeign {
  Q_GADGET
  QML_FOREIGN(meridale::AnchoredOverlayController)
  QML_NAMED_ELEMENT(AnchoredOverlayController)
};

// The positioned part of a pop-over: an item that covers the overlay layer (or the inline
// stack) and has the controller place `overlayBox` in its coordinates. Requests to position —
// when it becomes active, when its size changes (the window's did), when the controller asks —
// are answered once, after the next frame, by the newest of them only.
class AnchoredOverlayEntry : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(meridale::AnchoredOverlayController* controller READ controller WRITE setController
                 NOTIFY controllerChanged)
  Q_PROPERTY(QQuickItem* overlayBox READ overlayBox WRITE setOverlayBox NOTIFY overlayBoxChanged)
  Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
  Q_PROPERTY(bool rightToLeft READ rightToLeft WRITE setRightToLeft NOTIFY rightToLeftChanged)

 public:
  explicit AnchoredOverlayEntry(QQuickItem* parent = nullptr);

  AnchoredOverlayController* controller() const { return controller_; }
  void setController(AnchoredOverlayController* controller);
  QQuickItem* overlayBox() const { return overlayBox_; }
  void setOverlayBox(QQuickItem* box);
  bool isActive() const { return active_; }
  void setActive(bool active);
  bool rightToLeft() const { return rightToLeft_; }
  void setRightToLeft(bool value);

  Q_INVOKABLE void requestReposition();
  // How many positionings this entry has run (for tests and benchmarks).
  int positionings() const { return positionings_; }

 signals:
  void controllerChanged();
  void overlayBoxChanged();
  void activeChanged();
  void rightToLeftChanged();

 protected:
  void componentComplete() override;
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
  void itemChange(ItemChange change, const ItemChangeData& data) override;

 private:
  QPointer<AnchoredOverlayController> controller_;
  QMetaObject::Connection recalculate_;
  QPointer<QQuickItem> overlayBox_;
  bool active_ = true;
  bool rightToLeft_ = false;
  int requestCount_ = 0;
  int positionings_ = 0;
};

}  // namespace meridale
