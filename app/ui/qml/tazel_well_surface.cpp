/*
 * A clickable surface whose fill fades between interaction states. Mouse, hover and focus handlers
 * change state_ and call rebuild(), which reads the theme, works out the target fill and hands it
 * to animateTo(). From there step() moves fill_ a frame at a time and paint() draws it. Releasing
 * the mouse inside the item, or an activating key, runs the QML callback. Scheduler callbacks
 * capture the object, so their ids are kept for cancelling, and an id of 0 means that nothing is
 * pending.
 */
#include "ui/tazel_well_surface.h"

#include <QCursor>
#include <QPainter>
#include <QPointingDevice>
#include <QQuickWindow>

#include "themes/theme_object.h"
#include "ui/async_errors.h"

namespace meridale {
namespace {

// Touch input switches the whole application to touch mode, where focus shows no highlight; a
// key press switches it back.
bool touchMode = false;

// Mixes each channel, alpha included, on its own: halfway from transparent black to opaque white
// is mid grey at half alpha.
QColor lerp(const QColor& a, const QColor& b, qreal t) {
  auto mix = [t](float x, float y) { return static_cast<float>(x + (y - x) * t); };
  return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()),
                          mix(a.blueF(), b.blueF()), mix(a.alphaF(), b.alphaF()));
}

}  // namespace

TazelWellSurface::TazelWellSurface(QQuickItem* parent)
    : QQuickPaintedItem(parent), curve_(QEasingCurve::BezierSpline) {
  // The ease-out-quart curve.
  curve_.addCubicBezierSegment(QPointF(0.25, 1.0), QPointF(0.5, 1.0), QPointF(1, 1));
  // The well starts inert; setAction() turns input on once there is something to run.
  setAcceptedMouseButtons(Qt::NoButton);
  setEnabled(false);
  setCursor(Qt::ArrowCursor);
}

TazelWellSurface::~TazelWellSurface() {
  // The callbacks wait on the scheduler in use, the shared one when none was given.
  FrameScheduler& frames = scheduler();
  if (frameId_ != 0) frames.cancelFrameCallback(frameId_);
  if (releaseId_ != 0) frames.cancelCall(releaseId_);
}

void TazelWellSurface::setScheduler(FrameScheduler* scheduler) {
  scheduler_ = scheduler;
}

FrameScheduler& TazelWellSurface::scheduler() const {
  return scheduler_ ? *scheduler_ : FrameScheduler::shared();
}

void TazelWellSurface::setAction(const QJSValue& action) {
  const bool was = active();
  action_ = action;
  const bool now = active();
  // Input settings change only when the well gains or loses its action, so swapping one callback
  // for another leaves hover as it is.
  if (was != now) {
    setEnabled(now);
    setAcceptedMouseButtons(now ? Qt::LeftButton : Qt::NoButton);
    setAcceptHoverEvents(now);
    setActiveFocusOnTab(now);
    setCursor(now ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // A well that stops taking hover events cannot count on a leave event, so the flag is cleared
    // here.
    if (!now) state_.hovered = false;
  }
  emit actionChanged();
  rebuild();
}

// Shared setter for the optional colours; the member pointer names the signal to emit. Validity is
// compared as well, because an invalid colour means unset.
void TazelWellSurface::setColorField(QColor& field, const QColor& value,
                                     void (TazelWellSurface::*changed)()) {
  if (field == value && field.isValid() == value.isValid()) return;
  field = value;
  emit(this->*changed)();
  rebuild();
}

void TazelWellSurface::setThemeMode(ThemeMode mode) {
  if (themeMode_ == mode) return;
  themeMode_ = mode;
  emit colorsChanged();
  rebuild();
}

void TazelWellSurface::setShape(Shape shape) {
  if (this->shape() == shape) return;
  decoration_.shape = static_cast<DecorationShape>(shape);
  emit decorationChanged();
  update();
}

void TazelWellSurface::setRadius(qreal radius) {
  if (radius_ == radius) return;
  radius_ = radius;
  applyRadii();
}

void TazelWellSurface::setSquareLeftCorners(bool square) {
  if (squareLeftCorners_ == square) return;
  squareLeftCorners_ = square;
  applyRadii();
}

void TazelWellSurface::applyRadii() {
  const qreal left = squareLeftCorners_ ? 0 : radius_;
  // The first and last entries are the left corners: a radius of 8 with square left corners gives
  // {0, 8, 8, 0}.
  decoration_.radii = {left, radius_, radius_, left};
  emit decorationChanged();
  update();
}

void TazelWellSurface::setBorderColor(const QColor& color) {
  if (borderColor() == color) return;
  // Colour and width may be set in either order. A border created here has width 0 and one created
  // by setBorderWidth() is transparent, so neither shows until both are set.
  if (!decoration_.border) decoration_.border = BorderSide{color, 0};
  decoration_.border->color = color;
  emit decorationChanged();
  update();
}

void TazelWellSurface::setBorderWidth(qreal width) {
  if (borderWidth() == width) return;
  if (!decoration_.border) decoration_.border = BorderSide{Qt::transparent, width};
  decoration_.border->width = width;
  emit decorationChanged();
  update();
}

void TazelWellSurface::connectTheme() {
  if (theme_) return;
  theme_ = ThemeObject::of(this);
  if (theme_) {
    connect(theme_, &ThemeObject::themeChanged, this, &TazelWellSurface::rebuild);
    connect(theme_, &ThemeObject::themesChanged, this, &TazelWellSurface::rebuild);
  }
}

void TazelWellSurface::rebuild() {
  connectTheme();
  // The enabled flag is derived again on each rebuild, so callers need not keep it in step with
  // the action.
  state_.enabled = active();
  if (theme_) {
    const ThemeData& theme = themeMode_ == ThemeMode::Light  ? theme_->light()
                             : themeMode_ == ThemeMode::Dark ? theme_->darkTheme()
                                                             : theme_->current();
    colors_.themeHover = theme.touchFeedback.hoverColor;
    colors_.themeSplash = theme.touchFeedback.splashColor;
    // Neither theme sets a focus or disabled colour: the usual 12 % and 38 % of black or white.
    const QColor ink = theme.isDark() ? QColor(255, 255, 255) : QColor(0, 0, 0);
    colors_.themeFocus = QColor(ink.red(), ink.green(), ink.blue(), 0x1F);
    const QColor disabled(ink.red(), ink.green(), ink.blue(), theme.isDark() ? 0x62 : 0x61);
    // rebuild() runs on every hover and press change, so the signal is held back unless the colour
    // really differs.
    if (disabled != disabledColor_) {
      disabledColor_ = disabled;
      emit themeColorsChanged();
    }
  }
  // An explicit decoration colour replaces the state-dependent fill, so hovering and pressing then
  // leave the fill unchanged.
  const QColor target = decorationColor_.isValid() ? decorationColor_ : wellFill(state_, colors_);
  emit stateChanged();
  animateTo(target);
}

void TazelWellSurface::animateTo(const QColor& target) {
  // Many rebuilds arrive at the same target; returning here keeps them from restarting a fade in
  // progress.
  if (target == target_ && target.isValid() == target_.isValid()) return;
  target_ = target;
  if (!isComponentComplete() || window() == nullptr || !window()->isExposed()) {
    // Nothing on screen yet: start where the state is.
    fill_ = target;
    emit fillChanged();
    update();
    return;
  }
  // Starting from the colour now on screen lets a fade change direction midway without a jump.
  from_ = fill_;
  FrameScheduler& frames = scheduler();
  animationStart_ = frames.now();
  // A fade already running has a frame pending, and that frame picks up the new start and target.
  // A second callback would step twice per frame.
  if (frameId_ == 0) {
    frameId_ = frames.scheduleFrameCallback([this](FrameScheduler::Duration t) { step(t); });
  }
  emit fillChanged();
}

void TazelWellSurface::step(FrameScheduler::Duration now) {
  // This callback has fired, so its id must not be cancelled or taken for a pending frame.
  frameId_ = 0;
  // Progress is the elapsed share of kFillDuration, clamped so that a late frame cannot overshoot.
  // A quarter of the way in, t is 0.25, while the ease-out curve is already well past a quarter of
  // the change.
  const qreal t = std::clamp(static_cast<qreal>((now - animationStart_).count()) /
                                 static_cast<qreal>(kFillDuration.count()),
                             0.0, 1.0);
  // The last step takes target_ itself, so no rounding from the mix remains.
  fill_ = t >= 1 ? target_ : lerp(from_, target_, curve_.valueForProgress(t));
  if (t < 1) {
    frameId_ = scheduler().scheduleFrameCallback([this](FrameScheduler::Duration s) { step(s); });
  }
  emit fillChanged();
  update();
}

void TazelWellSurface::paint(QPainter* painter) {
  // The animated colour goes into a copy, leaving the stored decoration as the setters made it.
  Decoration decoration = decoration_;
  decoration.color = fill_;
  paintDecoration(*painter, QRectF(0, 0, width(), height()), decoration,
                  window() != nullptr ? window()->effectiveDevicePixelRatio() : 1);
}

void TazelWellSurface::doPress() {
  // A quick second press can arrive while the first release is still waiting; left alone, that
  // call would end the new press early.
  if (releaseId_ != 0) {
    scheduler().cancelCall(releaseId_);
    releaseId_ = 0;
  }
  state_.pressed = true;
  pressedAt_ = scheduler().now();
  rebuild();
}

void TazelWellSurface::unPress() {
  // A release may be followed by an ungrab, so a second call must neither schedule again nor cut
  // the wait short.
  if (!state_.pressed || releaseId_ != 0) return;
  // If the minimum were 100 ms, a click released after 30 ms would stay pressed for another 70 ms.
  const auto held = scheduler().now() - pressedAt_.value_or(FrameScheduler::Duration{0});
  if (pressedAt_ && held < kMinPressed) {
    // The pressed look stays at least this long, however quick the click. The call is cancelled
    // when the well goes away.
    releaseId_ = scheduler().callAfter(kMinPressed - held, [this] {
      releaseId_ = 0;
      state_.pressed = false;
      rebuild();
    });
    return;
  }
  state_.pressed = false;
  rebuild();
}

void TazelWellSurface::runAction() {
  if (!active()) return;
  emit tapFeedback();
  QJSValue result = action_.call();
  // An exception thrown in the callback comes back from call() as an error value, and would go
  // unnoticed if it were not checked.
  if (result.isError()) {
    reportUnhandledAsyncError(result.toString());
  }
}

void TazelWellSurface::simulateTap() {
  rebuild();
  runAction();
}

void TazelWellSurface::mousePressEvent(QMouseEvent* event) {
  if (!active() || event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  const auto* device = event->pointingDevice();
  // The flag is shared by all wells, so a touch on one also keeps the highlight off when another
  // gains focus.
  touchMode = device != nullptr && device->type() == QInputDevice::DeviceType::TouchScreen;
  if (touchMode && state_.showFocus) state_.showFocus = false;
  doPress();
  event->accept();
}

void TazelWellSurface::mouseReleaseEvent(QMouseEvent* event) {
  // Sliding off before letting go ends the press without running the action.
  const bool inside = contains(event->position());
  unPress();
  if (inside) {
    rebuild();
    runAction();
  }
  event->accept();
}

// Losing the grab, for example to a scrolling parent, ends the press without a click.
void TazelWellSurface::mouseUngrabEvent() {
  unPress();
}

void TazelWellSurface::hoverEnterEvent(QHoverEvent* event) {
  if (active()) {
    state_.hovered = true;
    rebuild();
  }
  event->accept();
}

void TazelWellSurface::hoverLeaveEvent(QHoverEvent* event) {
  state_.hovered = false;
  rebuild();
  event->accept();
}

void TazelWellSurface::keyPressEvent(QKeyEvent* event) {
  touchMode = false;
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Select:
      // Holding the key down runs the action once; repeats fall through to ignore() and pass on to
      // the parent.
      if (!active() || event->isAutoRepeat()) break;
      // Keyboard activation runs the action without the pressed look.
      runAction();
      event->accept();
      return;
    default:
      break;
  }
  event->ignore();
}

void TazelWellSurface::focusInEvent(QFocusEvent* event) {
  // Focus that arrives after touch input shows no highlight; after a mouse press or a key it does,
  // provided the well is active.
  state_.showFocus = active() && !touchMode;
  rebuild();
  QQuickPaintedItem::focusInEvent(event);
}

void TazelWellSurface::focusOutEvent(QFocusEvent* event) {
  state_.showFocus = false;
  rebuild();
  QQuickPaintedItem::focusOutEvent(event);
}

void TazelWellSurface::itemChange(ItemChange change, const ItemChangeData& data) {
  QQuickPaintedItem::itemChange(change, data);
  // The theme may only be found once the item is in a window, so the colours are worked out again
  // on entry.
  if (change == ItemSceneChange && data.window != nullptr) rebuild();
}

}  // namespace meridale
