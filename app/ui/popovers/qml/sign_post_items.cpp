/*
 * Shows tutorial signs beside controls: a SignPost registers itself with the SignPostOverlay above
 * it, whose state decides which sign is current and calls back to insert or remove the entry. The
 * entry is built from QML and placed in the nearest OverlayLayer. SignPostDim darkens the page
 * around a cut-out and reports taps inside it without taking them. SignPostTabOrder makes the Tab
 * key treat the sign as if it came right after its control. Both of these watch the window through
 * an event filter that follows them from window to window.
 */
#include "popovers/sign_post_items.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtDebug>

#include <functional>

#include "popovers/anchored_overlay_controller.h"
#include "popovers/overlay_layer.h"
#include "popovers/sign_post_view_services.h"
#include "state/view_scope.h"

namespace meridale {

SignPostOverlay::SignPostOverlay(QQuickItem* parent) : QQuickItem(parent) {}

void SignPostOverlay::setRecords(SignPostOverlayState::RecordsSource source) {
  records_ = std::move(source);
}

// Creates the state on first use and wires it to this item: the state asks for entries to be
// inserted or removed and whether the overlay is mounted, which takes both a window and a
// reachable layer. The callbacks capture this item, which owns the state.
SignPostOverlayState& SignPostOverlay::state() {
  if (!state_) {
    SignPostOverlayState::Host host;
    host.insert = [this](const SignRef& sign) { insertEntry(sign); };
    host.remove = [this](const SignRef& sign) { removeEntry(sign); };
    host.mounted = [this] { return window() != nullptr && OverlayLayer::nearest(this) != nullptr; };
    SignPostOverlayState::RecordsSource records = [this]() -> std::shared_ptr<SignPostRecords> {
      // A source given through setRecords() wins; it is looked up at each call, so it may be set
      // after the state exists.
      if (records_) return records_();
      return viewServices<SignPostViewServices>(this).records();
    };
    state_ = std::make_unique<SignPostOverlayState>(std::move(records), std::move(host),
                                                    &AnchoredOverlayController::defaultScheduler());
    connect(state_.get(), &SignPostOverlayState::currentSignChanged, this,
            &SignPostOverlay::currentSignChanged);
  }
  return *state_;
}

SignRef SignPostOverlay::signFor(SignPost* post) const {
  auto sign = std::make_shared<Sign>();
  sign->id = post->signId();
  sign->post = post;
  return sign;
}

void SignPostOverlay::queueSign(SignPost* post) {
  if (post != nullptr) state().queueSign(signFor(post));
}

void SignPostOverlay::storeSign(SignPost* post) {
  if (post != nullptr) state().storeSign(signFor(post));
}

// A callable dismiss action on the post replaces the default: the queue is then left as it is, and
// the action has to move it on.
void SignPostOverlay::dismissCurrent(SignPost* post) {
  if (post != nullptr && post->onDismissAction().isCallable()) {
    QJSValue action = post->onDismissAction();
    action.call();
    return;
  }
  dismissQueue();
}

QString SignPostOverlay::currentSignId() const {
  // Reads state_ directly, so that asking for the id does not create the state.
  return state_ && state_->currentSign() ? state_->currentSign()->id : QString();
}

QQuickItem* SignPostOverlay::currentEntry() const {
  return state_ && state_->currentSign() ? state_->currentSign()->entry.data() : nullptr;
}

// Builds the QML entry for a sign, gives it a controller anchored to the post and hands it to the
// layer. Without a layer or an engine nothing is made and the sign keeps no entry. Once built, the
// entry owns its controller, so both go together.
void SignPostOverlay::insertEntry(const SignRef& sign) {
  OverlayLayer* layer = OverlayLayer::nearest(this);
  QQmlEngine* engine = qmlEngine(this);
  if (layer == nullptr || engine == nullptr) return;
  // Loaded once and reused for later signs.
  if (!entryComponent_) {
    entryComponent_ = new QQmlComponent(
        engine, QUrl(QStringLiteral("qrc:/qt/qml/Meridale/SignPostEntry.qml")), this);
  }
  auto* controller = new AnchoredOverlayController(QMarginsF(16, 16, 16, 16), {}, {},
                                                   std::chrono::milliseconds(300), std::nullopt);
  controller->setSpawnBox(sign->post);
  // Made under the overlay, so the entry finds its language while it is built.
  QObject* made =
      entryComponent_->beginCreate(qmlContext(this) ? qmlContext(this) : engine->rootContext());
  if (made != nullptr) {
    made->setParent(this);
    // The properties are set between beginCreate() and completeCreate(), so the entry's bindings
    // already see them when they are first evaluated.
    entryComponent_->setInitialProperties(
        made,
        {{QStringLiteral("overlay"), QVariant::fromValue(this)},
         {QStringLiteral("post"), QVariant::fromValue(static_cast<QQuickItem*>(sign->post.data()))},
         {QStringLiteral("controller"), QVariant::fromValue(controller)}});
    entryComponent_->completeCreate();
  }
  controller->setParent(made);
  auto* entry = qobject_cast<QQuickItem*>(made);
  if (entry == nullptr) {
    qWarning("Sign entry not made: %s", qPrintable(entryComponent_->errorString()));
    delete made;
    delete controller;
    return;
  }
  entry->setParent(this);
  sign->entry = entry;
  // The sign dims the page and stands over it: read before it.
  layer->insert(entry, true);
  // currentEntry() reads sign->entry, which has only now been filled in, so its readers are told
  // here.
  emit currentSignChanged();
}

// Lets go of the sign's pointer first, so currentEntry() no longer returns an entry on its way
// out. The hiding and unparenting below also cover the case where no layer is found any more.
void SignPostOverlay::removeEntry(const SignRef& sign) {
  QPointer<QQuickItem> entry = sign->entry;
  sign->entry = nullptr;
  if (!entry) return;
  if (OverlayLayer* layer = OverlayLayer::nearest(this)) layer->remove(entry);
  entry->setVisible(false);
  entry->setParentItem(nullptr);
  // Deferred, because the removal may have been started from the entry's own QML code, which must
  // still be able to return.
  entry->deleteLater();
}

SignPostOverlay* SignPostOverlay::of(QQuickItem* context) {
  for (QQuickItem* item = context; item != nullptr; item = item->parentItem()) {
    if (auto* overlay = qobject_cast<SignPostOverlay*>(item)) return overlay;
  }
  return nullptr;
}

SignPost::SignPost(QQuickItem* parent) : QQuickItem(parent) {}

void SignPost::setSignId(const QString& id) {
  if (id == signId_) return;
  signId_ = id;
  emit changed();
}

void SignPost::setAddToQueue(bool value) {
  if (value == addToQueue_) return;
  addToQueue_ = value;
  emit changed();
}

// Moves the tutorial on when the user has used the control itself. Nothing happens unless the
// entry on show belongs to this post, so using some other control does not skip a sign.
void SignPost::acted() {
  SignPostOverlay* overlay = SignPostOverlay::of(this);
  QQuickItem* entry = overlay != nullptr ? overlay->currentEntry() : nullptr;
  if (entry == nullptr || entry->property("post").value<QQuickItem*>() != this) return;
  QMetaObject::invokeMethod(entry, "next");
}

void SignPost::componentComplete() {
  QQuickItem::componentComplete();
  QPointer<SignPost> self(this);
  // Registering waits until after the frame, when the item has had time to reach its window and
  // the overlay among its ancestors. A post deleted or taken out of the window by then registers
  // nothing.
  AnchoredOverlayController::defaultScheduler().addPostFrameCallback([self] {
    if (!self || self->window() == nullptr) return;
    SignPostOverlay* overlay = SignPostOverlay::of(self);
    if (overlay == nullptr) {
      qWarning("SignPost %s has no SignPostOverlay above it", qPrintable(self->signId_));
      return;
    }
    if (self->addToQueue_) {
      overlay->queueSign(self);
    } else {
      overlay->storeSign(self);
    }
  });
}

// Accepts mouse and touch itself, so that input on the dimmed area stops here and does not reach
// the page below.
SignPostDim::SignPostDim(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAcceptedMouseButtons(Qt::AllButtons);
  setAcceptTouchEvents(true);
}

QPainterPath SignPostDim::cutoutPath() const {
  QPainterPath path;
  path.addRoundedRect(cutout_, radius_, radius_);
  return path;
}

void SignPostDim::paint(QPainter* painter) {
  if (color_.alpha() == 0) return;
  QPainterPath path;
  // With the odd-even rule a point in the cut-out lies inside two shapes, an even number, and
  // stays unpainted; a point elsewhere lies inside one and is filled.
  path.setFillRule(Qt::OddEvenFill);
  path.addRect(boundingRect());
  path.addRoundedRect(cutout_, radius_, radius_);
  painter->setRenderHint(QPainter::Antialiasing);
  painter->fillPath(path, color_);
}

// Qt Quick uses this for hit testing: a point in the cut-out does not count as part of the item,
// so the press goes to the control below.
bool SignPostDim::contains(const QPointF& point) const {
  return boundingRect().contains(point) && !cutoutPath().contains(point);
}

void SignPostDim::setCutout(const QRectF& rect) {
  if (rect == cutout_) return;
  cutout_ = rect;
  update();
  emit changed();
}

void SignPostDim::setRadius(qreal radius) {
  if (radius == radius_) return;
  radius_ = radius;
  update();
  emit changed();
}

void SignPostDim::setColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  update();
  emit changed();
}

void SignPostDim::mousePressEvent(QMouseEvent* event) {
  event->accept();
}

// The filter must leave the old window before it joins the new one, or presses there would still
// be seen.
void SignPostDim::itemChange(ItemChange change, const ItemChangeData& data) {
  QQuickPaintedItem::itemChange(change, data);
  if (change != ItemSceneChange) return;
  if (watched_) watched_->removeEventFilter(this);
  watched_ = data.window;
  if (watched_) watched_->installEventFilter(this);
}

bool SignPostDim::eventFilter(QObject* watched, QEvent* event) {
  // Watches the window's presses without taking them: the control under the cut-out gets them.
  if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease) {
    return QQuickPaintedItem::eventFilter(watched, event);
  }
  auto* mouse = static_cast<QMouseEvent*>(event);
  // The event carries window coordinates, while the cut-out is in this item's own.
  const bool inside = isVisible() && cutoutPath().contains(mapFromScene(mouse->scenePosition()));
  if (event->type() == QEvent::MouseButtonPress) {
    pressedInside_ = inside;
  } else if (pressedInside_ && inside) {
    pressedInside_ = false;
    // A tap needs both press and release inside the cut-out. The signal is queued, so that the
    // control gets the release before anything reacts to the tap.
    QMetaObject::invokeMethod(this, &SignPostDim::cutoutTapped, Qt::QueuedConnection);
  }
  return false;
}

void SignPostDim::touchEvent(QTouchEvent* event) {
  event->accept();
}

void SignPostDim::wheelEvent(QWheelEvent* event) {
  event->accept();
}

SignPostTabOrder::SignPostTabOrder(QQuickItem* parent) : QQuickItem(parent) {}

// When the sign goes away while it holds the focus, the focus moves to the post's last tab stop.
// Focus that is elsewhere stays put.
void SignPostTabOrder::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  emit changed();
  if (active || !watched_ || !post_ || !sign_ || !post_->isVisible()) return;
  if (!inside(watched_->activeFocusItem(), sign_)) return;
  if (QQuickItem* control = endStop(post_, false)) control->forceActiveFocus(Qt::OtherFocusReason);
}

void SignPostTabOrder::itemChange(ItemChange change, const ItemChangeData& data) {
  QQuickItem::itemChange(change, data);
  if (change != ItemSceneChange) return;
  if (watched_) watched_->removeEventFilter(this);
  watched_ = data.window;
  if (watched_) watched_->installEventFilter(this);
}

bool SignPostTabOrder::inside(const QQuickItem* item, const QQuickItem* around) const {
  for (; item != nullptr && around != nullptr; item = item->parentItem()) {
    if (item == around) return true;
  }
  return false;
}

// Follows the window's focus chain until it leaves the sign. It returns the starting item itself
// when the chain comes full circle, and null when the bound is reached.
QQuickItem* SignPostTabOrder::pastSign(QQuickItem* from, bool forward) const {
  QQuickItem* item = from;
  // Bounded: the window's order is a ring.
  for (int i = 0; i < 1000 && item != nullptr; ++i) {
    item = item->nextItemInFocusChain(forward);
    if (item == nullptr || item == from || !inside(item, sign_)) return item;
  }
  return nullptr;
}

// Walks the items depth first and returns the first or last one that takes focus by Tab. Hidden or
// disabled items are skipped with everything below them; null means there is no stop.
QQuickItem* SignPostTabOrder::endStop(QQuickItem* around, bool first) const {
  QQuickItem* found = nullptr;
  const std::function<bool(QQuickItem*)> walk = [&](QQuickItem* item) {
    if (!item->isVisible() || !item->isEnabled()) return false;
    if (item->activeFocusOnTab()) {
      found = item;
      if (first) return true;
    }
    for (QQuickItem* child : item->childItems()) {
      if (walk(child)) return true;
    }
    return false;
  };
  walk(around);
  return found;
}

// Returns where Tab should go, or null to leave the step to Qt. Take a chain S1, S2, A, P, B, with
// S1 and S2 in the sign and P the post's only stop. Tab from P gives S1, and from S2 gives B.
// Shift+Tab from B gives S2, and from S1 gives P. Tab from B gives A, because the sign is passed
// over at its own place in the chain.
QQuickItem* SignPostTabOrder::nextStop(QQuickItem* from, bool forward) const {
  if (!active_ || !post_ || !sign_ || from == nullptr) return nullptr;
  QQuickItem* postLast = endStop(post_, false);
  if (postLast == nullptr) return nullptr;
  if (inside(from, sign_)) {
    // Leaving the sign: on to what follows the control, or back to the control.
    QQuickItem* natural = from->nextItemInFocusChain(forward);
    // A step that stays within the sign needs no help.
    if (natural != nullptr && inside(natural, sign_) && natural != from) return nullptr;
    if (!forward) return postLast;
    QQuickItem* after = pastSign(postLast, true);
    return after != nullptr && !inside(after, post_) ? after : nullptr;
  }
  QQuickItem* next = pastSign(from, forward);
  if (next == nullptr) return nullptr;
  const bool fromPost = inside(from, post_);
  // From the control's last stop, and back from what follows the control, into the sign.
  if (forward && fromPost && !inside(next, post_)) return endStop(sign_, true);
  if (!forward && !fromPost && inside(next, post_)) return endStop(sign_, false);
  // Elsewhere the order passes over the sign.
  QQuickItem* natural = from->nextItemInFocusChain(forward);
  return natural != next ? next : nullptr;
}

bool SignPostTabOrder::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !active_ || !watched_) {
    return QQuickItem::eventFilter(watched, event);
  }
  auto* key = static_cast<QKeyEvent*>(event);
  const Qt::KeyboardModifiers others =
      key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  // Tab with Ctrl, Alt or Meta is left to whoever handles such shortcuts.
  if (others != Qt::NoModifier) return false;
  bool forward = false;
  if (key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier)) {
    // Going back arrives either as Key_Backtab or as Key_Tab with Shift; both leave forward false.
    forward = true;
  } else if (key->key() != Qt::Key_Backtab && key->key() != Qt::Key_Tab) {
    return false;
  }
  QQuickItem* to = nextStop(watched_->activeFocusItem(), forward);
  if (to == nullptr) return false;
  to->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  // Takes the key, as Qt would otherwise move the focus a second time.
  return true;
}

}  // namespace meridale
