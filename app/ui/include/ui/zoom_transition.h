#pragma once

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>

#include "ui/zoom_curves.h"

namespace meridale {

// What the zoom transition does to one page, as attached properties of the page item:
//   ZoomTransition.role      which of the four roles the page plays in the current run
//   ZoomTransition.progress  the run's linear progress, 0 to 1
//   ZoomTransition.running   true while a run moves the page; false paints it unchanged
// While running the page is scaled about its centre and faded by the curves of zoom_curves.h and
// drawn from a layer (a snapshot texture) whenever it is scaled or part transparent; at rest it
// is live, unscaled and opaque. Nothing darkens the page below. Items named "app-title" inside
// the page are shared between pages and stay unscaled, in place.
//
// TazelZoomTransitions.qml drives these from a StackView's four transitions; any other page
// stack can set them from its own animation.
class ZoomPage;

class ZoomTransition : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("ZoomTransition is only attached to page items")
  QML_ATTACHED(ZoomPage)

 public:
  enum Role { Pushed, Popped, Covered, Uncovered };
  Q_ENUM(Role)

  static ZoomPage* qmlAttachedProperties(QObject* object);
};

class ZoomPage : public QObject {
  Q_OBJECT
  Q_PROPERTY(meridale::ZoomTransition::Role role READ role WRITE setRole NOTIFY changed)
  Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY changed)
  Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY changed)
  Q_PROPERTY(bool snapshot READ snapshot NOTIFY changed)
  QML_ANONYMOUS

 public:
  using Role = ZoomTransition::Role;

  explicit ZoomPage(QObject* page);

  Role role() const { return role_; }
  void setRole(Role role);
  qreal progress() const { return progress_; }
  void setProgress(qreal progress);
  bool running() const { return running_; }
  void setRunning(bool running);
  // Whether the page is drawn from its layer now.
  bool snapshot() const { return snapshot_; }

 signals:
  void changed();

 private:
  void apply();
  void setSnapshot(bool on);
  void placeShared(qreal pageScale);

  QPointer<QQuickItem> page_;
  Role role_ = ZoomTransition::Pushed;
  qreal progress_ = 0;
  bool running_ = false;
  bool snapshot_ = false;
  // One counter-scale per shared item, for the length of a run.
  QList<QPointer<QQuickTransform>> shared_;
};

}  // namespace meridale
