/*
 * Works out where an overlay stands relative to its anchor, where its arrow points, and when it
 * counts as shown, moving or closing. updateOverlayPosition() runs the steps in order: place the
 * box on the wanted side, clamp it to the safe area, flip it if it covers the anchor, leave room
 * for the arrow, and align the arrow. Each step works on the offset, size and side left by the one
 * before. Opening and closing are spread over time through a FrameScheduler, and the results reach
 * the view through changed(). After dispose() neither positioning nor closing does anything more.
 */
#include "popovers/anchored_overlay_controller.h"

#include <QJSValue>
#include <QQuickItem>
#include <QVariantMap>
#include <QtDebug>

#include <algorithm>

namespace meridale {
namespace {

// A guarded pointer, so that when a scheduler set from outside is deleted, defaultScheduler()
// falls back to the shared one.
QPointer<FrameScheduler>& givenDefaultScheduler() {
  static QPointer<FrameScheduler> scheduler;
  return scheduler;
}

qreal visibleArea(const QRectF& a, const QRectF& b) {
  const QRectF overlap = a.intersected(b);
  // Rectangles that do not meet give an invalid overlap, which counts as 0.
  return overlap.isValid() ? overlap.width() * overlap.height() : 0;
}

}  // namespace

AnchoredOverlayController::AnchoredOverlayController(QObject* parent) : QObject(parent) {}

AnchoredOverlayController::AnchoredOverlayController(
    std::optional<QMarginsF> insets, SpawnAreaBuilder spawnArea, SafeAreaBuilder safeArea,
    Duration closeDuration, std::optional<qreal> desiredOverlayWidth, QObject* parent)
    : QObject(parent),
      spawnArea_(std::move(spawnArea)),
      safeArea_(std::move(safeArea)),
      desiredOverlayWidth_(desiredOverlayWidth),
      insets_(insets),
      closeDuration_(closeDuration) {}

AnchoredOverlayController::~AnchoredOverlayController() {
  // The pending close belongs to this object and has no use once it is gone.
  if (closeCall_ != 0) scheduler().cancelCall(closeCall_);
}

FrameScheduler& AnchoredOverlayController::scheduler() const {
  return scheduler_ ? *scheduler_ : defaultScheduler();
}

void AnchoredOverlayController::setDefaultScheduler(FrameScheduler* scheduler) {
  givenDefaultScheduler() = scheduler;
}

FrameScheduler& AnchoredOverlayController::defaultScheduler() {
  if (givenDefaultScheduler()) return *givenDefaultScheduler();
  return FrameScheduler::shared();
}

void AnchoredOverlayController::closeThen(const QJSValue& postClose) {
  animateClose([postClose]() mutable {
    if (postClose.isCallable()) postClose.call();
  });
}

bool AnchoredOverlayController::show() {
  setVisible(true);
  return true;
}

void AnchoredOverlayController::setVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  emit visibleChanged();
}

// Only announces the new anchor; the overlay moves at the next updateOverlayPosition().
void AnchoredOverlayController::setSpawnBox(QQuickItem* item) {
  if (spawnBox_ == item) return;
  spawnBox_ = item;
  emit spawnBoxChanged();
}

void AnchoredOverlayController::setDesiredOverlayWidth(std::optional<qreal> width) {
  if (desiredOverlayWidth_ == width) return;
  desiredOverlayWidth_ = width;
  emit changed();
}

void AnchoredOverlayController::setInsets(std::optional<QMarginsF> insets) {
  if (insets_ == insets) return;
  insets_ = insets;
  emit changed();
}

// A given builder has the last word. Otherwise the anchor is the spawn box mapped into the layer,
// and there is none when the box is gone or stands in another window, where the mapping would mean
// nothing.
std::optional<QRectF> AnchoredOverlayController::getSpawnBoxSafeArea(QQuickItem* layer) const {
  if (spawnArea_) return spawnArea_(layer);
  QQuickItem* box = spawnBox_;
  if (box == nullptr || layer == nullptr || box->window() != layer->window()) return std::nullopt;
  const QPointF topLeft = box->mapToItem(layer, QPointF(0, 0));
  return QRectF(topLeft, QSizeF(box->width(), box->height()));
}

// Falls back to the whole layer when there is no builder or the builder returns nothing.
QRectF AnchoredOverlayController::getWindowSafeArea(QQuickItem* layer) const {
  if (safeArea_) {
    if (auto area = safeArea_(getSpawnBoxSafeArea(layer))) return *area;
  }
  if (layer == nullptr) return {};
  return QRectF(0, 0, layer->width(), layer->height());
}

// The first pass places the box right against the anchor, not shown and without animation; after
// the frame it is moved out by the arrow's depth with animation on, so it slides into place. Later
// passes include that distance at once and stay shown.
void AnchoredOverlayController::updateOverlayPosition(QQuickItem* layer, QQuickItem* overlayBox,
                                                      bool rightToLeft) {
  if (isDisposed_) return;
  textDirection_ = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
  const bool first = !overlayOffset_.has_value();
  isShown_ = !first;
  shouldAnimate_ = !first;
  const std::optional<QRectF> anchor = getSpawnBoxSafeArea(layer);
  // Without an anchor there is nothing to point at, so the overlay closes.
  if (!anchor) {
    animateClose();
    return;
  }
  // Starts from the requested side each time, so that an earlier flip does not stick once there is
  // room again.
  side_ = originalAnchorSide_;
  // A box that was never laid out has no size yet: the next request tries again.
  if (overlayBox == nullptr || (overlayBox->width() <= 0 && overlayBox->height() <= 0)) return;
  overlaySize_ = QSizeF(desiredOverlayWidth_.value_or(overlayBox->width()), overlayBox->height());
  const QRectF area = getWindowSafeArea(layer);
  calculateOverlayPosition(*anchor);
  clampOverlayInsideSafeArea(area);
  flipPositionIfNecessaryAndPossible(area, *anchor);
  if (!first) shiftOverlayByAnchorAmount();
  // The shift runs across the edge and the arrow's offset along it, so the offset computed here
  // still holds after the later shift of a first pass.
  alignAnchor(*anchor);
  emit changed();

  QPointer<AnchoredOverlayController> self(this);
  scheduler().addPostFrameCallback([self, first] {
    if (!self || self->isDisposed_) return;
    if (first) self->shiftOverlayByAnchorAmount();
    self->shouldAnimate_ = true;
    self->isShown_ = true;
    emit self->changed();
  });
}

void AnchoredOverlayController::runAfterFrame(const QJSValue& callback) {
  if (!callback.isCallable()) return;
  QPointer<AnchoredOverlayController> self(this);
  scheduler().addPostFrameCallback([self, callback]() mutable {
    if (self) callback.call();
  });
}

// Only sends out the request; the positioning is done by whoever listens, as AnchoredOverlayEntry
// does.
void AnchoredOverlayController::recalculatePosition() {
  emit recalculateRequested();
}

// Centres the overlay on the anchor along one axis and sets it against the anchor on the other.
// For an anchor at (100, 100) sized 40 by 20 and an overlay of 200 by 80, bottom gives (20, 120)
// and top gives (20, 20).
void AnchoredOverlayController::calculateOverlayPosition(const QRectF& anchor) {
  const QSizeF size = overlaySize_.value_or(QSizeF());
  const qreal w = size.width();
  const qreal h = size.height();
  QPointF at;
  switch (resolvedSide()) {
    case ResolvedAnchoredSide::top:
      at = {anchor.left() + anchor.width() / 2 - w / 2, anchor.top() - h};
      break;
    case ResolvedAnchoredSide::bottom:
      at = {anchor.left() + anchor.width() / 2 - w / 2, anchor.bottom()};
      break;
    case ResolvedAnchoredSide::left:
      at = {anchor.left() - w, anchor.top() + anchor.height() / 2 - h / 2};
      break;
    case ResolvedAnchoredSide::right:
      at = {anchor.right(), anchor.top() + anchor.height() / 2 - h / 2};
      break;
  }
  overlayOffset_ = at;
}

// Shrinks the overlay to the area first, so that a valid position exists, and then moves it
// inside. In an area from 0 to 300, a box 200 wide wanted at x 150 goes to 100, and one wanted at
// -30 goes to 0.
void AnchoredOverlayController::clampOverlayInsideSafeArea(const QRectF& area) {
  const QSizeF current = overlaySize_.value_or(QSizeF());
  const qreal width = std::min(desiredOverlayWidth_.value_or(current.width()), area.width());
  const qreal height = std::min(current.height(), area.height());
  overlaySize_ = QSizeF(width, height);
  const QPointF at = overlayOffset_.value_or(QPointF());
  overlayOffset_ = QPointF(std::max(area.left(), std::min(at.x(), area.right() - width)),
                           std::max(area.top(), std::min(at.y(), area.bottom() - height)));
}

// After clamping, an overlap with the anchor means the chosen side was too small. In an area 400
// high, with the anchor from 350 to 370, an overlay 80 high below it is clamped to 320 and covers
// it; flipped to the top it stands at 270 and fits.
void AnchoredOverlayController::flipPositionIfNecessaryAndPossible(const QRectF& area,
                                                                   const QRectF& anchor) {
  if (!overlayOffset_ || !overlaySize_) return;
  const QRectF placed(*overlayOffset_, *overlaySize_);
  // Strict comparisons, because a box placed normally shares an edge with the anchor, and touching
  // is no overlap.
  const bool overlaps = placed.right() > anchor.left() && anchor.right() > placed.left() &&
                        placed.bottom() > anchor.top() && anchor.bottom() > placed.top();
  if (!overlaps) return;
  const qreal firstVisible = visibleArea(placed, area);
  const AnchoredSide before = side_;
  side_ = oppositeSide(side_);
  calculateOverlayPosition(anchor);
  clampOverlayInsideSafeArea(area);
  const qreal secondVisible = visibleArea(QRectF(*overlayOffset_, *overlaySize_), area);
  // The old side returns only if it showed more; on a tie the flipped side stays.
  if (secondVisible < firstVisible) {
    side_ = before;
    calculateOverlayPosition(anchor);
    clampOverlayInsideSafeArea(area);
  }
  qInfo("AnchoredOverlay positioned flipped to other side.");
}

// Opens the gap that the arrow fills; reversed closes it again, which gives the closing movement.
void AnchoredOverlayController::shiftOverlayByAnchorAmount(bool reversed) {
  if (!overlayOffset_) return;
  const qreal amount = reversed ? -kArrowDepth : kArrowDepth;
  QPointF at = *overlayOffset_;
  // Away from the anchor: down below it, up above it, sideways beside it.
  switch (resolvedSide()) {
    case ResolvedAnchoredSide::top:
      at.ry() -= amount;
      break;
    case ResolvedAnchoredSide::bottom:
      at.ry() += amount;
      break;
    case ResolvedAnchoredSide::left:
      at.rx() -= amount;
      break;
    case ResolvedAnchoredSide::right:
      at.rx() += amount;
      break;
  }
  overlayOffset_ = at;
}

// Finds the arrow's start along the overlay's edge so that its middle meets the anchor's centre.
// With the centre at x 120 and the overlay's left side at 20, that is 100 less half the arrow's
// width. Insets are taken off afterwards, so the offset then counts from the inset edge.
void AnchoredOverlayController::alignAnchor(const QRectF& anchor) {
  if (!overlayOffset_ || !overlaySize_) {
    anchorOffset_.reset();
    return;
  }
  const QRectF placed(*overlayOffset_, *overlaySize_);
  const QPointF centre = anchor.center();
  const ResolvedAnchoredSide side = resolvedSide();
  if (side == ResolvedAnchoredSide::top || side == ResolvedAnchoredSide::bottom) {
    qreal offset = std::clamp(centre.x() - placed.left() - kArrowWidth / 2, 0.0, placed.width());
    if (insets_) offset -= insets_->left();
    anchorOffset_ = offset;
  } else {
    // Beside the anchor the arrow runs along the vertical edge, measured from the top.
    qreal offset = std::clamp(centre.y() - placed.top() - kArrowWidth / 2, 0.0, placed.height());
    if (insets_) offset -= insets_->top();
    anchorOffset_ = offset;
  }
}

// Starts the closing movement now and finishes after closeDuration_, when visible turns false.
// Another close in the meantime cancels the pending call and starts the wait afresh, so only the
// later postClose is kept.
void AnchoredOverlayController::animateClose(std::function<void()> postClose) {
  if (isDisposed_) return;
  isClosing_ = true;
  isShown_ = false;
  shouldAnimate_ = true;
  shiftOverlayByAnchorAmount(true);
  emit changed();
  if (closeCall_ != 0) scheduler().cancelCall(closeCall_);
  QPointer<AnchoredOverlayController> self(this);
  closeCall_ = scheduler().callAfter(closeDuration_, [self, postClose = std::move(postClose)] {
    if (!self || self->isDisposed_) return;
    // Cleared first, so that neither the destructor nor a new close tries to cancel a call that
    // has already run.
    self->closeCall_ = 0;
    self->shouldAnimate_ = false;
    self->isClosing_ = false;
    self->setVisible(false);
    emit self->changed();
    // Last, so that the callback finds the overlay already hidden and its state settled.
    if (postClose) postClose();
  });
}

// Ends the controller's work without deleting it. Calling it again does nothing, and a pending
// close is dropped along with its callback.
void AnchoredOverlayController::dispose() {
  if (isDisposed_) return;
  isDisposed_ = true;
  if (closeCall_ != 0) {
    scheduler().cancelCall(closeCall_);
    closeCall_ = 0;
  }
  emit changed();
}

QVariant AnchoredOverlayController::anchorOffsetValue() const {
  return anchorOffset_ ? QVariant(*anchorOffset_) : QVariant();
}

QVariant AnchoredOverlayController::desiredOverlayWidthValue() const {
  return desiredOverlayWidth_ ? QVariant(*desiredOverlayWidth_) : QVariant();
}

// An empty value or one that is not a number removes the wish, and the box's own width applies.
void AnchoredOverlayController::setDesiredOverlayWidthValue(const QVariant& value) {
  bool ok = false;
  const double width = value.toDouble(&ok);
  setDesiredOverlayWidth(value.isValid() && !value.isNull() && ok ? std::optional<qreal>(width)
                                                                  : std::nullopt);
}

QVariant AnchoredOverlayController::insetsValue() const {
  if (!insets_) return {};
  return QVariantMap{{"left", insets_->left()},
                     {"top", insets_->top()},
                     {"right", insets_->right()},
                     {"bottom", insets_->bottom()}};
}

void AnchoredOverlayController::setInsetsValue(const QVariant& value) {
  setInsets(marginsFrom(value));
}

void AnchoredOverlayController::setCloseDurationMs(int ms) {
  // Negative durations are ignored and the old one stays.
  if (ms < 0 || Duration(ms) == closeDuration_) return;
  closeDuration_ = Duration(ms);
  emit changed();
}

// Accepts one number for all four sides or a map with a value for each: 16 gives 16 all round,
// while a map with only left set to 8 gives 8, 0, 0, 0. An empty value or map means no insets at
// all.
std::optional<QMarginsF> AnchoredOverlayController::marginsFrom(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return std::nullopt;
  bool ok = false;
  const double all = value.toDouble(&ok);
  if (ok) return QMarginsF(all, all, all, all);
  // An object written in QML may arrive wrapped in a QJSValue, which has to be unpacked before it
  // can be read as a map.
  const QVariantMap map = value.metaType() == QMetaType::fromType<QJSValue>()
                              ? value.value<QJSValue>().toVariant().toMap()
                              : value.toMap();
  if (map.isEmpty()) return std::nullopt;
  return QMarginsF(map.value("left").toDouble(), map.value("top").toDouble(),
                   map.value("right").toDouble(), map.value("bottom").toDouble());
}

}  // namespace meridale
