#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QJSValue>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QQuickWindow>

#include <memory>

#include "popovers/sign_post_state.h"

namespace meridale {

class SignPost;

// Wraps a page that carries tutorial signs: keeps their queue and store (SignPostOverlayState)
// and shows the current sign as an entry (SignPostEntry.qml) in the nearest overlay layer.
// Signs below it find it with `Popovers.signPostOverlayOf(item)`.
class SignPostOverlay : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString currentSignId READ currentSignId NOTIFY currentSignChanged)
  Q_PROPERTY(QQuickItem* currentEntry READ currentEntry NOTIFY currentSignChanged)

 public:
  explicit SignPostOverlay(QQuickItem* parent = nullptr);

  // Where the overlay takes the onboarding record from: the program's (SignPostViewServices)
  // unless it is given its own.
  void setRecords(SignPostOverlayState::RecordsSource source);

  Q_INVOKABLE void queueSign(meridale::SignPost* post);
  Q_INVOKABLE void storeSign(meridale::SignPost* post);
  Q_INVOKABLE void nextSign() { state().nextSign(); }
  Q_INVOKABLE void showSign(const QString& id) { state().showSign(id); }
  Q_INVOKABLE void discontinueCurrentSign() { state().discontinueCurrentSign(); }
  Q_INVOKABLE void dismissQueue() { state().dismissQueue(); }
  // What acknowledging the current sign does: its post's own action, else dismissing the queue.
  Q_INVOKABLE void dismissCurrent(meridale::SignPost* post);

  SignPostOverlayState& state();
  QString currentSignId() const;
  QQuickItem* currentEntry() const;

  // The overlay at or above `context`, or none.
  static SignPostOverlay* of(QQuickItem* context);

 signals:
  void currentSignChanged();

 private:
  SignRef signFor(SignPost* post) const;
  void insertEntry(const SignRef& sign);
  void removeEntry(const SignRef& sign);

  SignPostOverlayState::RecordsSource records_;
  std::unique_ptr<SignPostOverlayState> state_;
  QPointer<QQmlComponent> entryComponent_;
};

// The control a tutorial sign rings (its first child). One frame after it is shown it registers
// its sign with the overlay above it: queued (`addToQueue`) or stored.
class SignPost : public QQuickItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(SignPostBase)
  Q_PROPERTY(QString signId READ signId WRITE setSignId NOTIFY changed)
  Q_PROPERTY(bool addToQueue READ addToQueue WRITE setAddToQueue NOTIFY changed)
  // The ring is a stadium instead of a rounded rectangle.
  Q_PROPERTY(bool stadium MEMBER stadium_ NOTIFY changed)
  // Bobs the sign's pop-over.
  Q_PROPERTY(bool bobbing MEMBER bobbing_ NOTIFY changed)
  Q_PROPERTY(bool nextSignIfExecutedHighlight MEMBER nextSignIfExecutedHighlight_ NOTIFY changed)
  // Runs once the sign has been acknowledged; unset: the overlay dismisses its queue.
  Q_PROPERTY(QJSValue onDismiss READ onDismissAction WRITE setOnDismiss NOTIFY changed)
  // Builds the pop-over's content; it gets `dismiss` and `next` functions.
  Q_PROPERTY(QQmlComponent* content MEMBER content_ NOTIFY changed)

 public:
  explicit SignPost(QQuickItem* parent = nullptr);

  QString signId() const { return signId_; }
  void setSignId(const QString& id);
  bool addToQueue() const { return addToQueue_; }
  void setAddToQueue(bool value);
  // Its control did what it is there for, however it was reached (a tap, Enter, a shortcut):
  // the sign on screen for it moves on, as a tap on the control moves it on.
  Q_INVOKABLE void acted();
  QJSValue onDismissAction() const { return onDismiss_; }
  void setOnDismiss(const QJSValue& action) {
    onDismiss_ = action;
    emit changed();
  }

 signals:
  void changed();

 protected:
  void componentComplete() override;

 private:
  QString signId_;
  bool addToQueue_ = true;
  bool stadium_ = false;
  bool bobbing_ = false;
  bool nextSignIfExecutedHighlight_ = true;
  QJSValue onDismiss_;
  QPointer<QQmlComponent> content_;
};

// Black over everything but a rounded cut-out (an even-odd path of the bounds and the rounded
// rectangle). Presses on the dim are absorbed; inside the cut-out they reach what lies below.
class SignPostDim : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QRectF cutout READ cutout WRITE setCutout NOTIFY changed)
  Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)

 public:
  explicit SignPostDim(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
  bool contains(const QPointF& point) const override;

  QRectF cutout() const { return cutout_; }
  void setCutout(const QRectF& rect);
  qreal radius() const { return radius_; }
  void setRadius(qreal radius);
  QColor color() const { return color_; }
  void setColor(const QColor& color);

 signals:
  void changed();
  // A press and its release both fell inside the cut-out.
  void cutoutTapped();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void itemChange(ItemChange change, const ItemChangeData& data) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void touchEvent(QTouchEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  QPainterPath cutoutPath() const;

  QRectF cutout_;
  qreal radius_ = 16;
  QColor color_ = Qt::transparent;
  QPointer<QQuickWindow> watched_;
  bool pressedInside_ = false;
};

// Where a sign on screen stands in the Tab order: right after the control it rings, though it
// lies in the overlay layer over every page. Tab goes from the control's last stop to the sign's
// first, and from the sign's last on to what follows the control; Shift+Tab goes back the same
// way; the order from elsewhere passes over the sign.
class SignPostTabOrder : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* post MEMBER post_ NOTIFY changed)
  Q_PROPERTY(QQuickItem* sign MEMBER sign_ NOTIFY changed)
  // While the sign is up. As it goes, a focus inside it goes back to the control.
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY changed)

 public:
  explicit SignPostTabOrder(QQuickItem* parent = nullptr);

  bool active() const { return active_; }
  void setActive(bool active);

  // Where Tab (`forward`) or Shift+Tab moves the focus from `from`, or none where the window's
  // own order holds.
  QQuickItem* nextStop(QQuickItem* from, bool forward) const;

 signals:
  void changed();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& data) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool inside(const QQuickItem* item, const QQuickItem* around) const;
  // The next stop of the window's order from `from` that lies outside the sign.
  QQuickItem* pastSign(QQuickItem* from, bool forward) const;
  // The first (or last) stop inside `around`, in the window's order.
  QQuickItem* endStop(QQuickItem* around, bool first) const;

  QPointer<QQuickItem> post_;
  QPointer<QQuickItem> sign_;
  bool active_ = false;
  QPointer<QQuickWindow> watched_;
};

}  // namespace meridale
