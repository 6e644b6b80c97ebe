/*
 * Keeps the state of the sky behind the onboarding pages: route, tray look and window size decide
 * the sun's square and colour, and signals tell the view to animate towards them. setUp() must
 * come first; it registers the state as the one current() returns. afterFirstFrame() then puts the
 * sun on its start square, and later placements use the route's. Items find their sky by walking
 * up their parents, and after dispose() the sun is not placed again.
 */
#include "sky_shell_background_state.h"

#include <QDebug>
#include <QJSEngine>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

#include <vector>

#include <views/sky_timeline.h>

namespace meridale {

namespace {

constexpr QRgb kFallbackSun = 0xFFFFFEB0;
// How far the sun's blurred glow reaches beyond its disc (twice its blur's sigma).
constexpr double kSunGlow = 60;

// A QPointer, so a state destroyed without dispose() reads as null instead of dangling.
QPointer<SkyShellBackgroundState>& shown() {
  static QPointer<SkyShellBackgroundState> state;
  return state;
}

// The views' singletons (one per engine), told of a change of the sky shown now.
std::vector<QPointer<SkyShellBackgrounds>>& listeners() {
  static std::vector<QPointer<SkyShellBackgrounds>> list;
  return list;
}

void tellShownChanged() {
  auto& list = listeners();
  // Singletons go away with their engines without signing off, so the dead entries are removed
  // before the loop uses the rest.
  std::erase_if(list, [](const QPointer<SkyShellBackgrounds>& p) { return p.isNull(); });
  for (const auto& listener : list) emit listener->currentChanged();
}

SkyShellBackgroundState* stateOn(const QObject* object) {
  if (object == nullptr) return nullptr;
  return object->findChild<SkyShellBackgroundState*>(QString(), Qt::FindDirectChildrenOnly);
}

// A state on `item` or on one of its child items (a Loader's item sits one level down).
SkyShellBackgroundState* stateAt(const QQuickItem* item) {
  if (auto* found = stateOn(item)) return found;
  for (const QQuickItem* child : item->childItems()) {
    if (auto* found = stateOn(child)) return found;
    for (const QQuickItem* grandchild : child->childItems()) {
      if (auto* found = stateOn(grandchild)) return found;
    }
  }
  return nullptr;
}

}  // namespace

SkyShellBackgroundState::SkyShellBackgroundState(QObject* parent) : QObject(parent) {}

void SkyShellBackgroundState::setWindowSize(QSizeF size) {
  if (size == windowSize_) return;
  windowSize_ = size;
  emit windowSizeChanged();
  checkSun();
}

QVariantList SkyShellBackgroundState::moveCurve() const {
  // Each six numbers are one cubic piece of a QML bezierCurve: two control points, then the end
  // point, the last piece ending at (1, 1).
  if (emphasized_) {
    // Two cubic pieces through (1/6, 0.4): slow start, quick middle, long settle.
    return {0.05, 0.0, 0.133333, 0.06, 0.166666, 0.4, 0.208333, 0.82, 0.25, 1.0, 1.0, 1.0};
  }
  return {0.16, 1.0, 0.3, 1.0, 1.0, 1.0};  // exponential ease-out
}

void SkyShellBackgroundState::setColorValue(double value) {
  // The comparison is relative: next to 0 only 0 itself counts as equal, so even a tiny first step
  // of a colour run gets through.
  if (qFuzzyCompare(value, colorValue_)) return;
  colorValue_ = value;
  emit colorChanged();
}

QColor SkyShellBackgroundState::sunColor() const {
  if (!colorBegin_.isValid() || !colorEnd_.isValid()) return QColor::fromRgba(kFallbackSun);
  return lerpColor(colorBegin_, colorEnd_, colorValue_);
}

void SkyShellBackgroundState::setRouterState(const QString& fullPath, const QString& uri,
                                             const QVariant& extra) {
  // Another route always has another location, also when its path arrives before its URI.
  const bool moved = uri != uri_ || extra != extra_ || fullPath != routePath_;
  if (fullPath != routePath_) {
    routePath_ = fullPath;
    route_ = skyShellRoute(fullPath);
    emit routeChanged();
    emit lookChanged();
  }
  uri_ = uri;
  extra_ = extra;
  // Before setUp() the route is only stored; setUp() then takes its colour directly, without a
  // run.
  if (setUp_ && moved) onStateChanged();
}

void SkyShellBackgroundState::setUp() {
  if (setUp_) return;
  setUp_ = true;
  mounted_ = true;
  shown() = this;
  tellShownChanged();
  // With both ends equal the sun has its route's colour from the start, whatever the blend value.
  colorBegin_ = colorEnd_ = skyShellSunColor(route_, accessibilityAlt_);
  colorValue_ = 0;
  emit colorChanged();
}

void SkyShellBackgroundState::afterFirstFrame() {
  if (!mounted_) return;
  // Must come before the flag is cleared: this call still yields the start square above the
  // window, and the next one the route's square, which gives the first glide its two ends.
  checkSun();
  isFirstPlacement_ = false;
  emit sunRectChanged();
}

void SkyShellBackgroundState::firstGlideDue() {
  if (!mounted_) return;
  checkSun();
}

void SkyShellBackgroundState::glideFinished() {
  // Once the later curve and duration are in place, further finished glides change nothing and
  // send no signal.
  if (emphasized_ && moveDuration_ == kLaterGlideMs) return;
  emphasized_ = true;
  moveDuration_ = kLaterGlideMs;
  emit moveChanged();
}

void SkyShellBackgroundState::setAccessibilityAlt(bool value) {
  qInfo().noquote() << "Setting accessibilityAlt to" << (value ? "true" : "false");
  if (value == accessibilityAlt_) return;
  accessibilityAlt_ = value;
  emit lookChanged();
  onStateChanged();
}

void SkyShellBackgroundState::checkSun() {
  if (!mounted_) return;
  const QRectF rect = skyShellSunRect(route_, accessibilityAlt_, isFirstPlacement_, windowSize_);
  // No square is held before the first placement, so the first one always counts as a change.
  if (sunRect_ == rect) return;
  sunRect_ = rect;
  emit sunRectChanged();
}

void SkyShellBackgroundState::onStateChanged() {
  if (!mounted_) return;
  // Read before the end colour and the value are overwritten: a change halfway through a run
  // starts from the blend on screen, where using the old end colour would make the sun jump.
  colorBegin_ = sunColor();
  colorEnd_ = skyShellSunColor(route_, accessibilityAlt_);
  colorValue_ = 0;
  emit colorChanged();
  emit colorRunRequested();
  checkSun();
}

void SkyShellBackgroundState::dispose() {
  mounted_ = false;
  // Another state may have been set up in the meantime; its registration must stay.
  if (shown() == this) {
    shown() = nullptr;
    tellShownChanged();
  }
}

SkyShellBackgroundState* SkyShellBackgroundState::current() {
  return shown().data();
}

QColor SkyShellBackgroundState::colorBehind(const QRectF& area) const {
  const QPointF middle = area.center();
  if (sunRect_) {
    const QPointF centre = sunRect_->center();
    // A sun 200 wide reaches 200 / 2 + 60 = 160 from its centre; a middle 96 across and 128 down
    // from there is just inside, as 9216 + 16384 = 25600 = 160 * 160.
    const double reach = sunRect_->width() / 2 + kSunGlow;
    const QPointF d = middle - centre;
    if (d.x() * d.x() + d.y() * d.y() <= reach * reach) {
      // Gives the colour the sun is turning to, so the answer does not change during a run.
      return colorEnd_.isValid() ? colorEnd_ : sunColor();
    }
  }
  // The shell's country has no coordinates: its sky keeps the default day.
  const SkyGradient gradient = SkyTimeline::fallback()->gradientAt(hour());
  const double height = windowSize_.height();
  // Before the window has a height, the top of the sky stands in, which avoids a division by zero.
  const SkyColor c = skyColorAt(gradient, height > 0 ? middle.y() / height : 0);
  return QColor::fromRgbF(static_cast<float>(c.r), static_cast<float>(c.g),
                          static_cast<float>(c.b));
}

SkyShellBackgroundState* SkyShellBackgroundState::maybeOf(const QQuickItem* item) {
  // The nearest level wins. As each one is searched through its children and grandchildren, a sky
  // beside the item's own branch is found too.
  for (const QQuickItem* at = item; at != nullptr; at = at->parentItem()) {
    if (auto* found = stateAt(at)) return found;
  }
  return nullptr;
}

QString SkyShellBackgrounds::missingMessage(const QQuickItem* item) {
  QString description;
  QDebug(&description).nospace() << item;
  return QStringLiteral(
             "SkyShellBackground.of() called with a context that does not contain a "
             "SkyShellBackground.\nNo SkyShellBackground ancestor could be found starting from "
             "the context that was passed to SkyShellBackground.of().\nThis can happen if the "
             "context you use comes from a widget above the SkyShellBackground.\nThe context "
             "used was:\n  ") +
         description;
}

SkyShellBackgrounds::SkyShellBackgrounds(QObject* parent) : QObject(parent) {
  listeners().emplace_back(this);
}

SkyShellBackgroundState* SkyShellBackgrounds::of(QQuickItem* item) {
  if (auto* found = SkyShellBackgroundState::maybeOf(item)) return found;
  // Raises a script error in the calling QML; an object without an engine just gets null.
  if (QJSEngine* engine = qjsEngine(this)) engine->throwError(missingMessage(item));
  return nullptr;
}

SkyShellBackgroundState* SkyShellBackgrounds::maybeOf(QQuickItem* item) {
  return SkyShellBackgroundState::maybeOf(item);
}

}  // namespace meridale
