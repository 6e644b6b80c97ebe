/*
 * Supplies the parts of the window's caption buttons: pointer tracking, icon painting, colour
 * choice and the link to the window manager. MouseStateBuilder turns pointer events into over and
 * down flags and emits activated, from a post-frame callback, for a left click released inside it.
 * WindowButtonsState listens to the window manager held by FrameContext, moves its listener when
 * that is replaced, and forwards the minimize, maximize and close requests.
 */
#include "frame/window_button_items.h"

#include <QCursor>
#include <QPainter>
#include <QPointer>

#include "frame/frame_context.h"
#include "frame/frame_palette.h"
#include "frames/frame_scheduler.h"

namespace meridale {

MouseStateBuilder::MouseStateBuilder(QQuickItem* parent) : QQuickItem(parent) {
  setAcceptHoverEvents(true);
  setAcceptedMouseButtons(Qt::AllButtons);
  setCursor(Qt::ArrowCursor);
}

void MouseStateBuilder::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  // A press in progress is forgotten, so its release finds down_ false and activates nothing, even
  // if the button is active again by then.
  over_ = false;
  down_ = false;
  emit activeChanged();
  emit mouseStateChanged();
}

void MouseStateBuilder::setState(bool over, bool down) {
  if (over_ == over && down_ == down) return;
  over_ = over;
  down_ = down;
  // Hover is recorded silently while inactive, but setActive clears it, so a resting pointer
  // counts as over only after the next hover enter.
  if (active_) emit mouseStateChanged();
}

void MouseStateBuilder::hoverEnterEvent(QHoverEvent* event) {
  event->accept();
  setState(true, down_);
}

void MouseStateBuilder::hoverLeaveEvent(QHoverEvent* event) {
  event->accept();
  setState(false, down_);
}

void MouseStateBuilder::mousePressEvent(QMouseEvent* event) {
  // Accepted even while inactive, so the press goes no further.
  event->accept();
  if (!active_ || event->button() != Qt::LeftButton) return;
  setState(over_, true);
}

void MouseStateBuilder::mouseMoveEvent(QMouseEvent* event) {
  // Dragging off the button does not clear down_; whether the click counts is decided by the
  // position at release.
  event->accept();
}

void MouseStateBuilder::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (!active_ || event->button() != Qt::LeftButton || !down_) return;
  if (!contains(event->position())) {
    setState(false, false);
    return;
  }
  // The hover look stays off until the pointer leaves and comes back.
  setState(false, false);
  // The item may be destroyed or turned inactive before the callback runs, so both are checked
  // again there.
  QPointer<MouseStateBuilder> self(this);
  FrameContext::instance()->scheduler().addPostFrameCallback([self] {
    if (self && self->active_) emit self->activated();
  });
}

void MouseStateBuilder::mouseUngrabEvent() {
  // A press whose grab is taken away gets no release event, so down_ would stay set without this.
  // After an ordinary release it changes nothing.
  setState(over_, false);
}

WindowButtonIcon::WindowButtonIcon(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(false);
}

void WindowButtonIcon::setKind(Kind kind) {
  if (kind_ == kind) return;
  kind_ = kind;
  emit changed();
  update();
}

void WindowButtonIcon::setColor(const QColor& color) {
  if (color_ == color) return;
  color_ = color;
  emit changed();
  update();
}

void WindowButtonIcon::paint(QPainter* painter) {
  constexpr qreal w = 10;
  constexpr qreal h = 10;
  painter->save();
  if (kind_ == Kind::Close) {
    // Only the cross is smoothed, because its bars run diagonally; the other icons are straight
    // lines that should fill whole pixels.
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->translate(width() / 2, height() / 2);
    for (const qreal angle : {45.0, -45.0}) {
      painter->save();
      painter->rotate(angle);
      // The origin is the item's centre, so each 14 by 1 bar is centred on it and the two rotated
      // bars cross there.
      painter->fillRect(QRectF(-7, -0.5, 14, 1), color_);
      painter->restore();
    }
    painter->restore();
    return;
  }
  painter->setRenderHint(QPainter::Antialiasing, false);
  // Rounded down to a whole unit to keep the lines off half positions: a width of 45 gives
  // floor(17.5) = 17.
  painter->translate(std::floor((width() - w) / 2), std::floor((height() - h) / 2));
  QPen pen(color_);
  pen.setWidthF(1);
  pen.setJoinStyle(Qt::MiterJoin);
  pen.setCapStyle(Qt::SquareCap);
  painter->setPen(pen);
  painter->setBrush(Qt::NoBrush);
  switch (kind_) {
    case Kind::Minimize:
      // A flat cap leaves out the end pixel: exactly w pixels.
      pen.setCapStyle(Qt::FlatCap);
      // The painter holds a copy of the pen, so the changed cap has no effect until the pen is set
      // again.
      painter->setPen(pen);
      painter->drawLine(QPointF(0, h / 2), QPointF(w, h / 2));
      break;
    case Kind::Maximize:
      // A one-wide outline covers one pixel more than the rectangle's size, so 9 by 9 fills the 10
      // by 10 icon.
      painter->drawRect(QRectF(0, 0, w - 1, h - 1));
      break;
    case Kind::Restore:
      // The front window spans (0, 2) to (8, 10). The lines below trace only the visible edge of
      // the one behind it, from (2, 2) up and round to (8, 8), where it meets the front window's
      // right side.
      painter->drawRect(QRectF(0, 2, w - 2, h - 2));
      painter->drawLine(QPointF(2, 2), QPointF(2, 0));
      painter->drawLine(QPointF(2, 0), QPointF(w, 0));
      painter->drawLine(QPointF(w, 0), QPointF(w, h - 2));
      painter->drawLine(QPointF(w, h - 2), QPointF(w - 2, h - 2));
      break;
    case Kind::Close:
      break;
  }
  painter->restore();
}

WindowButtonLook::WindowButtonLook(QObject* parent) : QObject(parent) {}

QColor WindowButtonLook::background() const {
  const auto colors =
      closeButton_ ? WindowButtonColors::close(dark_) : WindowButtonColors::neutral(dark_);
  return colors.background(active_, mouseOver_, mouseDown_);
}

QColor WindowButtonLook::icon() const {
  const auto colors =
      closeButton_ ? WindowButtonColors::close(dark_) : WindowButtonColors::neutral(dark_);
  return colors.icon(active_, mouseOver_, mouseDown_);
}

WindowButtonsState::WindowButtonsState(QObject* parent) : QObject(parent) {}

WindowButtonsState::~WindowButtonsState() {
  // Goes through manager() because manager_ may be a facility that has since been replaced and
  // must not be touched.
  if (WindowManager* current = manager()) current->removeListener(this);
}

WindowManager* WindowButtonsState::manager() const {
  // Only the facility the row listens to: another may have taken its place meanwhile.
  WindowManager* current = FrameContext::instance()->windowManager();
  return current == manager_ ? current : nullptr;
}

void WindowButtonsState::componentComplete() {
  connect(FrameContext::instance(), &FrameContext::windowManagerChanged, this,
          &WindowButtonsState::follow);
  // The signal reports later changes only, so a manager that is already set has to be picked up
  // here.
  follow();
}

void WindowButtonsState::follow() {
  WindowManager* current = FrameContext::instance()->windowManager();
  if (current == manager_) return;
  // The facility being replaced still lives (FrameContext::setWindowManager).
  if (manager_ != nullptr) manager_->removeListener(this);
  manager_ = current;
  if (manager_ == nullptr) return;
  manager_->addListener(this);
  // Read at once, because maximized_ still describes the previous facility or its initial value.
  setMaximized(manager_->isMaximized());
}

void WindowButtonsState::setMaximized(bool maximized) {
  if (maximized_ == maximized) return;
  maximized_ = maximized;
  emit maximizedChanged();
}

void WindowButtonsState::minimize() {
  if (WindowManager* window = manager()) window->minimize();
}

void WindowButtonsState::toggleMaximize() {
  WindowManager* window = manager();
  if (window == nullptr) return;
  // The window itself is asked, since maximized_ is a cached copy that changes only through
  // setMaximized.
  if (window->isMaximized()) {
    window->unmaximize();
  } else {
    window->maximize();
  }
}

void WindowButtonsState::close() {
  if (WindowManager* window = manager()) window->close();
}

}  // namespace meridale
