/*
 * Runs one sheet's life: opening, dragging, settling and closing with a result. Positions are
 * fractions of the sheet's height, while the spring works in pixels and is advanced by one
 * scheduled frame callback at a time. open(), close() and endDrag() all start motion through
 * animateTo(), which replaces the motion under way. Once closing_ is set it stays set, further
 * input is ignored, and finish() reports the result when the motion ends.
 */
#include "sheets/bottom_sheet_route.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace meridale {

// Missing keys keep their defaults. Snap points are taken as given, with unconvertible entries
// becoming 0; the route's constructor drops those.
BottomSheetOptions BottomSheetOptions::fromMap(const QVariantMap& map) {
  BottomSheetOptions options;
  if (map.contains("backgroundColor")) {
    options.backgroundColor = map.value("backgroundColor").value<QColor>();
  }
  options.barrierDismissible = map.value("barrierDismissible", true).toBool();
  options.draggable = map.value("draggable", true).toBool();
  options.originateAboveBottomViewInset =
      map.value("originateAboveBottomViewInset", false).toBool();
  options.radius = map.value("radius", options.radius).toReal();
  if (map.contains("snapPoints")) {
    QList<qreal> points;
    for (const QVariant& point : map.value("snapPoints").toList()) points.append(point.toReal());
    options.snapPoints = points;
  }
  return options;
}

namespace {

// Snap points lie in (0, 1]; an empty or unusable list falls back to the fully open sheet.
QList<qreal> sanitisedSnaps(const QList<qreal>& points) {
  QList<qreal> out;
  for (qreal p : points) {
    if (std::isfinite(p) && p > 0) out.append(std::min<qreal>(p, 1));
  }
  if (out.isEmpty()) out.append(1);
  return out;
}

}  // namespace

// Given snap points 0.6, 0.3, 0.6 and 2, the sheet opens at 0.6 and the stored list becomes 0.3,
// 0.6, 1. The target must be read before sorting, and front() and back() rely on the list being
// sorted and never empty.
BottomSheetRoute::BottomSheetRoute(QQmlComponent* builder, BottomSheetOptions options,
                                   FrameScheduler* scheduler, QObject* parent)
    : QObject(parent), builder_(builder), options_(std::move(options)), scheduler_(scheduler) {
  // The first point is where the sheet opens; the rest are only places to settle.
  const QList<qreal> snaps = sanitisedSnaps(options_.snapPoints);
  target_ = snaps.front();
  options_.snapPoints = snaps;
  std::sort(options_.snapPoints.begin(), options_.snapPoints.end());
  options_.snapPoints.erase(std::unique(options_.snapPoints.begin(), options_.snapPoints.end()),
                            options_.snapPoints.end());
  options_.radius = std::max<qreal>(0, options_.radius);
}

BottomSheetRoute::~BottomSheetRoute() {
  stopAnimation();
}

void BottomSheetRoute::setSheetHeight(qreal height) {
  height = std::max<qreal>(0, height);
  // The 1 is added because qFuzzyCompare is no use when one side is 0.
  if (qFuzzyCompare(height + 1, sheetHeight_ + 1)) return;
  sheetHeight_ = height;
  emit sheetHeightChanged();
}

void BottomSheetRoute::open() {
  if (closing_) return;
  animateTo(target_, 0);
}

void BottomSheetRoute::jumpOpen() {
  if (closing_) return;
  stopAnimation();
  setPosition(target_);
}

void BottomSheetRoute::close(const QVariant& result) {
  if (closing_) return;
  // Stored before closingChanged, which is also the notification for `result`.
  result_ = result;
  closing_ = true;
  // Ends a drag in progress, so later dragBy() and endDrag() calls cannot disturb the closing
  // motion.
  if (dragging_) {
    dragging_ = false;
    emit draggingChanged();
  }
  emit closingChanged();
  animateTo(0, 0);
}

void BottomSheetRoute::dismiss() {
  if (options_.barrierDismissible) close();
}

void BottomSheetRoute::beginDrag() {
  if (!options_.draggable || closing_ || dragging_) return;
  // The sheet stays where the motion had brought it, so it can be caught midway.
  stopAnimation();
  dragging_ = true;
  emit draggingChanged();
}

// Pulling a 400 pixel sheet down by 40 lowers its position by 0.1.
void BottomSheetRoute::dragBy(qreal dy) {
  if (!dragging_) return;
  // Up to the highest snap point, no further.
  setPosition(std::clamp<qreal>(position_ - dy / heightForMotion(), 0, options_.snapPoints.back()));
}

void BottomSheetRoute::endDrag(qreal velocity) {
  if (!dragging_) return;
  dragging_ = false;
  emit draggingChanged();
  const QList<qreal>& snaps = options_.snapPoints;
  // With a lowest snap point of 0.4, a slow release below 0.2 closes the sheet.
  if (velocity > kFlingVelocity || position_ < snaps.front() / 2) {
    result_ = QVariant();
    closing_ = true;
    emit closingChanged();
    animateTo(0, velocity);
    return;
  }
  qreal target = snaps.front();
  if (velocity < -kFlingVelocity) {
    // Flung up: the next snap point above.
    target = snaps.back();
    for (qreal s : snaps) {
      // The small margin keeps a sheet resting on a snap point from picking that same point
      // through rounding. With points 0.3, 0.6 and 1, a fling up from 0.5 goes to 0.6; from 1 it
      // stays at 1.
      if (s > position_ + 1e-9) {
        target = s;
        break;
      }
    }
  } else {
    for (qreal s : snaps) {
      if (std::abs(s - position_) < std::abs(target - position_)) target = s;
    }
  }
  target_ = target;
  animateTo(target, velocity);
}

void BottomSheetRoute::animateTo(qreal target, qreal velocity) {
  stopAnimation();
  if (scheduler_ == nullptr) {
    setPosition(target);
    // Without a scheduler `finished` is sent before close() returns.
    if (closing_) finish();
    return;
  }
  // The spring runs in pixels of the height the sheet has at the first frame, and keeps that
  // scale to the end: content that grows meanwhile still ends at the target. Position grows
  // upward while a drag's velocity grows downward.
  const qreal from = position_;
  const qreal v = -velocity;
  spring_.reset();
  springStart_.reset();
  auto tick = [this, from, target, v](FrameScheduler::Duration now) {
    // This callback has been spent, so its id is cleared before step() may store a new one.
    frameId_ = 0;
    if (!spring_) {
      // At 400 pixels, a move from 0 to 0.5 runs from 0 to 200, and step() divides by the same
      // 400. A height not yet known counts as 1.
      springHeight_ = heightForMotion();
      spring_.emplace(from * springHeight_, target * springHeight_, v);
      springStart_ = now;
    }
    step(now);
  };
  frameId_ = scheduler_->scheduleFrameCallback(tick);
}

void BottomSheetRoute::step(FrameScheduler::Duration now) {
  const double t = std::chrono::duration<double>(now - *springStart_).count();
  const qreal h = springHeight_;
  if (spring_->isDone(t)) {
    // Lands on the target itself, as the spring only comes close to it. A sheet already at rest on
    // its target is done at t = 0, so closing one still finishes, after a single frame.
    setPosition(spring_->target() / h);
    spring_.reset();
    springStart_.reset();
    if (closing_) finish();
    return;
  }
  setPosition(spring_->position(t) / h);
  frameId_ = scheduler_->scheduleFrameCallback([this](FrameScheduler::Duration next) {
    frameId_ = 0;
    step(next);
  });
}

void BottomSheetRoute::stopAnimation() {
  if (frameId_ != 0 && scheduler_ != nullptr) scheduler_->cancelFrameCallback(frameId_);
  frameId_ = 0;
  spring_.reset();
  springStart_.reset();
}

void BottomSheetRoute::setPosition(qreal position) {
  if (position == position_) return;
  position_ = position;
  emit positionChanged();
}

void BottomSheetRoute::finish() {
  if (finished_) return;
  finished_ = true;
  emit finished(result_);
}

}  // namespace meridale
