/*
 * Turns the item's properties into a target (a phase or an hour), lets an animator move the shown
 * frame towards it, and hands that frame to a scene graph node or a painter. A property setter
 * typically goes through update(), which decides again whether to listen to the clock, retargets
 * the animator, refreshes `dark` and asks for a repaint. The animator is created at the first
 * paint, so what was set earlier shows without a transition. A change of opacity runs beside the
 * sky's own animation on the same ticker, which stops once both have settled. Text colours and
 * `dark` come from the target, not from the frame in motion.
 */
#include "sky_item.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include <tazel_effects/curve.h>

#include "core/time/world_map.h"
#include "frames/frame_scheduler.h"
#include "frames/ticker.h"
#include "shared_pictures.h"
#include "sky_node.h"
#include "ui/superellipse.h"
#include "utils/wall_clock/wall_clock.h"
#include "views/sky_painter.h"

namespace meridale {

SkyItem::SkyItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAcceptedMouseButtons(Qt::NoButton);
  // Made inside a scene: the base class saw that change before this one existed.
  if (QQuickWindow* shown = window()) {
    windowVisibility_ = connect(shown, &QWindow::visibleChanged, this, [this] { syncClock(); });
  }
  // `dark` can be read before the first paint, so it is worked out here from the default target.
  refreshDark();
}

// The listener captures this item, so it must leave the clock before the item goes.
SkyItem::~SkyItem() {
  if (clockListener_) clocks().of(WallClockMode::minute).removeListener(*clockListener_);
}

// Stamps taken from one scheduler mean nothing on another, so running animations end at their
// targets here. The ticker is bound to the old scheduler; ensureTicker makes a new one when frames
// are next needed.
void SkyItem::setFrameScheduler(FrameScheduler& scheduler) {
  ticker_.reset();
  scheduler_ = &scheduler;
  opacityStart_.reset();
  if (animator_ && animator_->running()) {
    animator_->settle();
    QQuickPaintedItem::update();
  }
}

void SkyItem::setWallClocks(WallClocks& clocks) {
  // The listener has to come off before clocks_ changes, since clocks() would then name the new
  // set. With the id cleared, syncClock sees that the item should follow but does not, and
  // registers again.
  if (clockListener_) {
    this->clocks().of(WallClockMode::minute).removeListener(*clockListener_);
    clockListener_.reset();
  }
  clocks_ = &clocks;
  syncClock();
  refreshDark();
}

WallClocks& SkyItem::clocks() const {
  return clocks_ ? *clocks_ : WallClocks::shared();
}

bool SkyItem::tickersEnabled() const {
  // Like a page hidden behind another: an invisible item or window shows no live sky.
  return isVisible() && window() != nullptr && window()->isVisible();
}

void SkyItem::syncClock() {
  // A fixed hour or phase leaves nothing for the clock to change, and a hidden sky has nobody to
  // show it to.
  const bool follow = std::isnan(hour_) && phase_ < 0 && tickersEnabled();
  // Comparing the wish with the present state makes repeated calls harmless: there is never a
  // second listener, nor a removal without one.
  if (follow == clockListener_.has_value()) return;
  WallClock& minute = clocks().of(WallClockMode::minute);
  if (follow) {
    clockListener_ = minute.addListener([this] {
      resolve();
      refreshDark();
      QQuickPaintedItem::update();
    });
    // Catches up with the time that passed while the item was not listening.
    resolve();
    QQuickPaintedItem::update();
  } else {
    minute.removeListener(*clockListener_);
    clockListener_.reset();
  }
  emit followingChanged();
}

void SkyItem::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickPaintedItem::itemChange(change, value);
  if (change == ItemSceneChange) {
    // The window being left must no longer drive this item's clock. Disconnecting a connection
    // that was never made does nothing.
    QObject::disconnect(windowVisibility_);
    if (value.window != nullptr) {
      windowVisibility_ =
          connect(value.window, &QWindow::visibleChanged, this, [this] { syncClock(); });
    }
  }
  if (change == ItemSceneChange || change == ItemVisibleHasChanged) syncClock();
}

void SkyItem::setTransition(Transition value) {
  update(transition_, value);
}

bool SkyItem::animating() const {
  return animator_ && animator_->running();
}

SkyAnimator::Stamp SkyItem::stamp() const {
  FrameScheduler& scheduler = scheduler_ ? *scheduler_ : FrameScheduler::shared();
  return std::chrono::duration_cast<SkyAnimator::Stamp>(scheduler.now());
}

// An explicit transition wins over the automatic rule. For Animated, a negative duration counts as
// 0 and an unknown curve name falls back to easeInOut.
SkyTransition SkyItem::effectiveTransition() const {
  switch (transition_) {
    case None:
      return SkyTransition::none();
    case Interpolated:
      return SkyTransition::interpolated();
    case Animated: {
      const Curve* curve = Curve::named(transitionCurve_.toStdString());
      return SkyTransition::animated(std::chrono::milliseconds(std::max(0, transitionDuration_)),
                                     curve ? *curve : Curve::easeInOut(), retargetThreshold_);
    }
    case Automatic:
      break;
  }
  return phase_ >= 0 || grayscale_ ? SkyTransition::none() : SkyTransition::interpolated();
}

// A phase beats an hour, and an hour beats the clock. Without either, the instant is read from the
// minute clock, the same one syncClock listens to, and moved to `zone_` when there is one. Solar
// events left at NaN are passed on as absent.
SkyTarget SkyItem::currentTarget() const {
  if (phase_ >= 0) return SkyPhaseTarget{static_cast<SkyPhase>(phase_)};
  double h = hour_;
  if (std::isnan(h)) {
    const ZonedDateTime now = clocks().nowAt(WallClockMode::minute);
    h = sampleHour(zone_ ? zone_->at(now.instant) : now);
  }
  auto given = [](double v) { return std::isnan(v) ? std::nullopt : std::optional<double>(v); };
  return SkyHourTarget{h, SkySolarEvents::from(given(noon_), given(sunrise_), given(sunset_))};
}

// The transition is set before the target is applied, so that a setter changing it affects the
// very change it causes. The ticker is started only if the animator has something left to play.
void SkyItem::resolve() {
  if (!animator_) return;  // the first paint takes the target
  animator_->setTransition(effectiveTransition());
  animator_->apply(currentTarget(), stamp());
  if (animator_->running()) ensureTicker();
}

namespace {
// The stars of a sky of `size`, and how much of its brightest pixel each lightens (its own
// disc's cover, and that of the stars whose discs touch that pixel too, laid one over the
// other), as last worked out for it: the texts over a list of skies of a few sizes ask for them
// again and again while their bindings settle.
struct StarsWithCover {
  std::array<SkyStar, kSkyStarCount> stars;
  std::array<double, kSkyStarCount> cover;
};
// For each star of a sky of `size`, the stars whose discs touch its brightest pixel, in order:
// where the stars lie depends on the size alone, how bright they are on the hour.
using StarNeighbours = std::array<std::vector<std::uint8_t>, kSkyStarCount>;
// The reference returned points into the cache: a later call with a new size may move or drop the
// entry, so use it before asking again. At most 16 sizes are kept, the one added first giving way.
const StarNeighbours& neighboursOf(const QSizeF& size) {
  struct Known {
    QSizeF size;
    StarNeighbours neighbours;
  };
  thread_local std::vector<Known> known;
  for (const Known& entry : known)
    if (entry.size == size) return entry.neighbours;
  if (known.size() >= 16) known.erase(known.begin());
  // Only positions and radii are used here, so the star opacity may be 0.
  const auto stars = skyStars(size, 0);
  StarNeighbours made;
  for (std::size_t i = 0; i < stars.size(); ++i) {
    for (std::size_t j = 0; j < stars.size(); ++j) {
      if (j == i) continue;
      const double dx = stars[j].x - stars[i].x, dy = stars[j].y - stars[i].y;
      // The extra 1 leaves room for the pixel itself: stars of radius 0.5 and 1 count as
      // neighbours when their centres are less than 2.5 apart.
      const double touch = stars[i].radius + stars[j].radius + 1;
      // Indices are held in 8 bits, so kSkyStarCount must not exceed 256.
      if (dx * dx + dy * dy < touch * touch) made[i].push_back(static_cast<std::uint8_t>(j));
    }
  }
  known.push_back({size, std::move(made)});
  return known.back().neighbours;
}

// Looks up size and opacity by exact equality. The reference returned lasts until a later call
// adds or replaces an entry.
const StarsWithCover& starsOf(const QSizeF& size, double starOpacity) {
  struct Known {
    QSizeF size;
    double starOpacity;
    StarsWithCover stars;
  };
  // The skies of a list at a few hours each: the oldest gives way.
  constexpr std::size_t kMost = 64;
  thread_local std::vector<Known> known;
  // Once the cache is full it is used as a ring: entries are overwritten in place from index 0 up,
  // then from 0 again.
  thread_local std::size_t oldest = 0;
  for (const Known& entry : known)
    if (entry.size == size && entry.starOpacity == starOpacity) return entry.stars;
  StarsWithCover made{skyStars(size, starOpacity), {}};
  auto coverOf = [](const SkyStar& star) {
    // A disc's area, capped at one whole pixel, times its alpha: radius 0.5 at alpha 0.8 covers
    // about 0.79 × 0.8 = 0.63.
    return std::min(1.0, std::numbers::pi * star.radius * star.radius) * star.alpha;
  };
  const StarNeighbours& neighbours = neighboursOf(size);
  for (std::size_t i = 0; i < made.stars.size(); ++i) {
    // `left` is the share of the background still showing through. Covers of 0.5 and 0.4 leave 0.5
    // × 0.6 = 0.3, giving a combined cover of 0.7.
    double left = 1 - coverOf(made.stars[i]);
    for (const std::uint8_t j : neighbours[i]) left *= 1 - coverOf(made.stars[j]);
    made.cover[i] = 1 - left;
  }
  if (known.size() < kMost) {
    known.push_back({size, starOpacity, made});
    return known.back().stars;
  }
  Known& replaced = known[oldest];
  oldest = (oldest + 1) % kMost;
  replaced = {size, starOpacity, made};
  return replaced.stars;
}
}  // namespace

// The gradient samples come first, from top to bottom, then one colour for each star near the box,
// so the result can be longer than `samples`. A flat colour gives a single entry. Partial opacity
// does not thin the colours; only a sky at 0 or below gives none. What is read here beyond the box
// and `samples` must also go into appendColorsKey.
std::vector<QColor> SkyItem::colorsBehind(const QRectF& box, int samples) const {
  std::vector<QColor> colors;
  if (skyOpacity_ <= 0 || samples < 1) return colors;
  if (flatColor_.isValid()) return {flatColor_};
  const SkyFrame frame = skyFrameFor(currentTarget());
  const QRectF sky = skyGradientRect(size(), enforceMinHeight_, minHeight_);
  // The height divides the sample positions below.
  if (sky.height() <= 0) return colors;
  colors.reserve(samples);
  for (int i = 0; i < samples; ++i) {
    // Both edges are sampled: a box from 10 to 90 with 9 samples is read at 10, 20, up to 90. A
    // single sample takes the middle, which also avoids dividing by zero.
    const double y = samples == 1 ? box.center().y() : box.top() + box.height() * i / (samples - 1);
    colors.push_back(
        toQColor(skyColorAt(frame.gradient, (y - sky.top()) / sky.height()), grayscale_));
  }
  // A star under the box lightens its brightest pixel: as much of it as covers a pixel, and
  // of the stars whose discs touch that pixel too, laid one over the other.
  const double starOpacity = grayscale_ ? 0.3 : frame.starOpacity;
  if (starOpacity <= 0) return colors;
  const StarsWithCover& stars = starsOf(size(), starOpacity);
  for (std::size_t i = 0; i < stars.stars.size(); ++i) {
    const SkyStar& star = stars.stars[i];
    // Half a unit beyond the disc, so a star just outside the box whose edge reaches into it still
    // counts.
    const double reach = star.radius + 0.5;
    if (star.x < box.left() - reach || star.x > box.right() + reach || star.y < box.top() - reach ||
        star.y > box.bottom() + reach)
      continue;
    const double cover = stars.cover[i];
    const QColor under =
        toQColor(skyColorAt(frame.gradient, (star.y - sky.top()) / sky.height()), grayscale_);
    // Mixes towards white by the cover: a channel of 0.2 under a cover of 0.5 becomes 0.6.
    auto lift = [cover](float c) { return static_cast<float>(c + (1 - c) * cover); };
    colors.push_back(
        QColor::fromRgbF(lift(under.redF()), lift(under.greenF()), lift(under.blueF())));
  }
  return colors;
}

void SkyItem::appendColorsKey(KeyBytes& key) const {
  const auto add = [&key](const auto& value) { key.addRaw(value); };
  // colorsBehind asks only whether the sky shows at all, so a fade between two positive opacities
  // keeps the same key.
  add(skyOpacity_ > 0);
  add(flatColor_.isValid() ? flatColor_.rgba64() : QRgba64());
  add(grayscale_);
  add(enforceMinHeight_);
  add(minHeight_);
  add(width());
  add(height());
  // For a sky that follows now, the target holds the current hour, so the key moves on with the
  // minute.
  const SkyTarget target = currentTarget();
  if (const auto* phase = std::get_if<SkyPhaseTarget>(&target)) {
    add(static_cast<int>(phase->phase));
  } else {
    const auto& hour = std::get<SkyHourTarget>(target);
    // No phase is negative, so -1 keeps an hour's key apart from a phase's.
    add(-1);
    for (const double value :
         {hour.hour, hour.events.sunrise, hour.events.noon, hour.events.sunset})
      add(value);
  }
}

// Judges the target, so `dark` flips when a transition starts rather than partway through, and the
// signal is sent only on a real change.
void SkyItem::refreshDark() {
  const bool dark = skyIsDark(skyFrameFor(currentTarget()).gradient);
  if (dark == dark_) return;
  dark_ = dark;
  emit darkChanged();
}

void SkyItem::ensureTicker() {
  if (!ticker_) {
    ticker_ = std::make_unique<Ticker>(scheduler_ ? *scheduler_ : FrameScheduler::shared(),
                                       [this](auto) { onTick(); });
  }
  if (!ticker_->isActive()) ticker_->start();
}

// The repaint is requested before the ticker may stop, so the settled state itself gets painted.
void SkyItem::onTick() {
  if (animator_) animator_->tick(stamp());
  if (opacityStart_ && stamp() - *opacityStart_ >= std::chrono::milliseconds(opacityDuration_)) {
    opacityStart_.reset();
  }
  QQuickPaintedItem::update();
  // Stopping inside the tick is safe: the ticker only cancels its next frame.
  if (!animating() && !opacityStart_ && ticker_) ticker_->stop();
}

// Eases from opacityFrom_ to skyOpacity_: from 1 to 0.2 at an eased 0.5 gives 1 - 0.8 × 0.5 = 0.6.
// The time is clamped, so a late frame cannot run past the end.
double SkyItem::paintedOpacity() const {
  if (!opacityStart_ || opacityDuration_ <= 0) return skyOpacity_;
  const double t = static_cast<double>((stamp() - *opacityStart_).count()) / opacityDuration_;
  const Curve* curve = Curve::named(opacityCurve_.toStdString());
  const double eased = (curve ? *curve : Curve::easeInOut()).transform(std::clamp(t, 0.0, 1.0));
  return opacityFrom_ + (skyOpacity_ - opacityFrom_) * eased;
}

void SkyItem::setSkyOpacity(double value) {
  if (value == skyOpacity_) return;
  // Must be read before skyOpacity_ changes. A change in the middle of a run then starts from the
  // opacity on screen and does not jump.
  opacityFrom_ = paintedOpacity();
  skyOpacity_ = value;
  if (opacityDuration_ > 0) {
    opacityStart_ = stamp();
    ensureTicker();
  } else {
    opacityStart_.reset();
  }
  emit skyChanged();
  QQuickPaintedItem::update();
}

// A run in progress reads the duration and curve at each frame, so a new value takes hold in it at
// once.
void SkyItem::setOpacityDuration(int value) {
  update(opacityDuration_, value);
}
void SkyItem::setOpacityCurve(const QString& value) {
  update(opacityCurve_, value);
}
void SkyItem::setTransitionDuration(int value) {
  update(transitionDuration_, value);
}
void SkyItem::setTransitionCurve(const QString& value) {
  update(transitionCurve_, value);
}
void SkyItem::setRetargetThreshold(double value) {
  update(retargetThreshold_, value);
}

void SkyItem::setTimeZone(const QString& value) {
  if (value == timeZone_) return;
  // An unknown zone shows the device's time rather than failing.
  zone_ = value.isEmpty() ? nullptr : WorldMap::findLocation(value.toStdString());
  update(timeZone_, value);
}

// The field is stored first, since each step after it reads the new state. `dark` is refreshed
// before skyChanged, so handlers of that signal read a matching value. This overload hides
// QQuickItem's update(), hence the qualified calls for a repaint.
template <typename T>
void SkyItem::update(T& field, T value) {
  if constexpr (std::is_floating_point_v<T>) {
    // NaN never equals itself; without the second test, setting an unset hour to NaN again would
    // signal a change every time.
    if (field == value || (std::isnan(field) && std::isnan(value))) return;
  } else {
    if (field == value) return;
  }
  field = value;
  syncClock();
  resolve();
  refreshDark();
  emit skyChanged();
  QQuickPaintedItem::update();
}

void SkyItem::setHour(double value) {
  update(hour_, value);
}
void SkyItem::setSunrise(double value) {
  update(sunrise_, value);
}
void SkyItem::setNoon(double value) {
  update(noon_, value);
}
void SkyItem::setSunset(double value) {
  update(sunset_, value);
}
void SkyItem::setPhase(int value) {
  // Anything outside 0 to 6 means no phase: 7 becomes -1, and the hour or the clock decides again.
  update(phase_, value >= 0 && value <= 6 ? value : -1);
}
void SkyItem::setEnforceMinHeight(bool value) {
  update(enforceMinHeight_, value);
}
void SkyItem::setMinHeight(double value) {
  update(minHeight_, value);
}
void SkyItem::setGrayscale(bool value) {
  update(grayscale_, value);
}
void SkyItem::setRadius(double value) {
  update(radius_, value);
}
// The flat colour is no part of the target, so the clock, the animator and `dark` need no refresh;
// it appears at once, without a transition.
void SkyItem::setFlatColor(const QColor& value) {
  if (value == flatColor_) return;
  flatColor_ = value;
  emit skyChanged();
  QQuickPaintedItem::update();
}

// Before the first paint there is no animator, and the target's own frame is given.
SkyFrame SkyItem::currentFrame() const {
  SkyFrame frame = animator_ ? animator_->frame() : skyFrameFor(currentTarget());
  if (grayscale_) frame.starOpacity = 0.3;
  return frame;
}

SkyFrame SkyItem::frameToPaint() {
  if (!animator_) animator_.emplace(currentTarget(), effectiveTransition());
  return currentFrame();
}

// The scene graph takes its picture through updatePaintNode, which does not call this; here the
// opacity goes on the painter instead of on a node.
void SkyItem::paint(QPainter* painter) {
  const SkyFrame frame = frameToPaint();
  painter->setOpacity(paintedOpacity());
  paintShape(*painter, frame, size());
}

void SkyItem::paintShape(QPainter& painter, const SkyFrame& frame, QSizeF area) const {
  paintFrame(painter, frame, area);
}

void SkyItem::appendShapeToKey(QByteArray&) const {}

std::optional<CornerRadii> SkyItem::shapeRadii() const {
  return CornerRadii::all(radius_);
}

int SkyItem::bandRows() const {
  return SkyNode::kBandRows;
}

SharedPictures& SkyItem::pictures() const {
  // Page and tile skies by look and size: a window's worth at a large pixel ratio, or a few
  // frames of a page's sky in a crossfade.
  static SharedPictures pictures(16 * 1024 * 1024);
  return pictures;
}

QSGNode* SkyItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
  const QSizeF area = size();
  const double opacity = paintedOpacity();
  QQuickWindow* shown = window();
  // The old node belongs to this function, so it is deleted before returning none. Leaving before
  // frameToPaint also means that a sky not yet painted creates no animator while hidden or empty,
  // and first appears at its target.
  if (shown == nullptr || area.isEmpty() || opacity <= 0) {
    delete old;
    return nullptr;
  }
  const qreal dpr = shown->effectiveDevicePixelRatio();
  // Rounded up so that a partly covered device pixel is included: 100.5 wide at a ratio of 1.5 is
  // 150.75, giving 151.
  const QSize pixels(static_cast<int>(std::ceil(area.width() * dpr)),
                     static_cast<int>(std::ceil(area.height() * dpr)));
  const SkyFrame frame = frameToPaint();
  if (const std::optional<CornerRadii> radii = shapeRadii()) {
    // The old node may be of the other kind if shapeRadii() began or ceased to give a shape. The
    // cast then yields null and the node is replaced.
    auto* sky = dynamic_cast<SkyNode*>(old);
    if (sky == nullptr) {
      delete old;
      sky = new SkyNode(shown);
    }
    sky->show(SkyLook{frame, area, pixels, dpr, *radii, grayscale_, enforceMinHeight_, minHeight_,
                      flatColor_, bandRows()},
              pictures());
    // Opacity sits on the node and stays out of the look, so a fade needs no new pictures.
    sky->setOpacity(opacity);
    return sky;
  }
  auto* node = dynamic_cast<SharedPictureNode*>(old);
  if (node == nullptr) delete old;
  // The look in 8-bit colours: skies that differ by less paint alike.
  QByteArray key;
  key.reserve(96);
  for (const SkyColor& color : frame.gradient.colors()) appendToKey(key, color.toArgb());
  // Star opacity counts in thousandths: 0.3004 and 0.3 both give 300 and share a picture.
  appendToKey(key, static_cast<int>(std::lround(frame.starOpacity * 1000)));
  appendToKey(key, pixels.width());
  appendToKey(key, pixels.height());
  appendToKey(key, dpr);
  appendToKey(key, radius_);
  appendToKey(key, grayscale_);
  appendToKey(key, enforceMinHeight_);
  appendToKey(key, minHeight_);
  appendToKey(key, flatColor_.isValid() ? flatColor_.rgba() : 0u);
  // Tells a valid, fully transparent black from no flat colour, as both give 0 above.
  appendToKey(key, flatColor_.isValid());
  appendShapeToKey(key);

  if (node == nullptr) node = new SharedPictureNode(shown);
  node->followScaleOf(*this);
  node->show(pictures(), shown, key, pixels, dpr, QRectF(QPointF(), area),
             [&](QPainter& painter) { paintShape(painter, frame, area); });
  node->setOpacity(opacity);
  return node;
}

void SkyItem::paintFrame(QPainter& painter, const SkyFrame& frame, QSizeF area) const {
  // The clip is set before anything is drawn, so it shapes the flat colour as well as the gradient
  // and stars.
  if (radius_ > 0) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(roundedSuperellipse(QRectF(QPointF(), area), CornerRadii::all(radius_)));
  }
  if (flatColor_.isValid()) {
    painter.fillRect(QRectF(QPointF(), area), flatColor_);
    return;
  }
  paintSkyGradient(painter, area, frame.gradient, enforceMinHeight_, minHeight_, grayscale_);
  paintSkyStars(painter, area, frame.starOpacity);
}

}  // namespace meridale
