/*
 * Turns the sun's events of a day into a looping timeline of sky gradients and star opacity, and
 * samples it at an hour. Raw events are checked and normalised by SkySolarEvents::from, then
 * SkyTimeline places eight phase stops around the clock and blends between neighbours. Timelines
 * are immutable and shared through a small cache keyed by the events, so callers get them from
 * SkyTimeline::of. The LocationSky functions run that whole path from a location and a date and
 * time to a frame.
 */
#include "views/sky_timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <unordered_map>
#include <utility>

#include <core/location/location_model.h>

namespace meridale {

double wrap24(double hours) {
  // NaN and infinity count as midnight, so callers can rely on a result from 0 up to but not
  // including 24.
  if (!std::isfinite(hours)) return 0;
  double r = std::fmod(hours, 24.0);
  if (r < 0) r += 24.0;
  // -1e-17 + 24 rounds to 24.
  return r >= 24.0 ? 0.0 : r;
}

double sampleHour(const LocalDateTime& dateTime) {
  // Seconds are left out: 13:30:59 gives 13.5.
  return dateTime.hour + dateTime.minute / 60.0;
}

double sampleHour(const ZonedDateTime& dateTime) {
  return sampleHour(dateTime.local);
}

double signedArc(double from, double to) {
  double d = wrap24(to - from);
  // The shorter way round the clock, above -12 and up to 12: from 23 to 1 is 2, from 1 to 23 is
  // -2, and exactly half a day counts as forward.
  return d > 12 ? d - 24 : d;
}

namespace {
bool isHourOfDay(const std::optional<double>& h) {
  return h && std::isfinite(*h) && *h >= 0 && *h < 24;
}
}  // namespace

SkySolarEvents SkySolarEvents::from(std::optional<double> noon, std::optional<double> sunrise,
                                    std::optional<double> sunset) {
  // Noon must lie within the day, but sunrise may be before midnight and sunset after the next
  // one, so those two need only be finite here.
  if (!isHourOfDay(noon) || !sunrise || !sunset || !std::isfinite(*sunrise) ||
      !std::isfinite(*sunset)) {
    return fallback();
  }
  const double n = *noon, s = *sunrise, e = *sunset;
  constexpr double kSame = 1e-6;
  // The sun never rises, or never sets.
  if (std::abs(s - n) < kSame && std::abs(e - n) < kSame) return {n, n, n};
  if (std::abs(s - (n - 12)) < kSame && std::abs(e - (n + 12)) < kSame) return {n - 12, n, n + 12};
  // Otherwise one day's sun, each event within half a day of that day.
  if (!(s < n && n < e) || e - s >= 24 || s <= -12 || e >= 36) return fallback();
  return {s, n, e};
}

SkySolarEvents SkySolarEvents::fromDurations(std::optional<std::chrono::milliseconds> noon,
                                             std::optional<std::chrono::milliseconds> sunrise,
                                             std::optional<std::chrono::milliseconds> sunset) {
  auto hours = [](const std::optional<std::chrono::milliseconds>& d) -> std::optional<double> {
    if (!d) return std::nullopt;
    // Whole minutes, cut towards zero: 6:10:59 becomes 370 minutes, about 6.167 hours. Events that
    // differ by seconds within a minute therefore share one cache entry.
    return std::chrono::duration_cast<std::chrono::minutes>(*d).count() / 60.0;
  };
  return from(hours(noon), hours(sunrise), hours(sunset));
}

double SkySolarEvents::nightLength() const {
  if (polarDay()) return 0;
  if (polarNight()) return 24;
  // The wrap carries the night over midnight: sunrise 5 and sunset 20 give -15, which becomes 9
  // hours.
  return wrap24(sunrise - sunset);
}

std::size_t SkySolarEventsHash::operator()(const SkySolarEvents& e) const {
  // Mixes the events one after another with shifts, so the same three numbers in another order
  // generally hash differently. A field that takes part in equality may be left out here, but one
  // that does not must not be added, or equal events could land in different buckets.
  std::hash<double> h;
  std::size_t seed = h(e.sunrise);
  seed ^= h(e.noon) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  seed ^= h(e.sunset) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  return seed;
}

SkyColor SkyColor::fromRgb(std::uint32_t rgb) {
  return {1.0, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0};
}

std::uint32_t SkyColor::toArgb() const {
  auto c = [](double v) {
    // Clamped before rounding, so a channel out of range cannot spill into its neighbour's byte.
    // 0.5 becomes 127.5 and rounds to 128.
    return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
  };
  return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

// The colours sit behind a shared pointer to const, so copies of a gradient share one array and
// nobody can change it under them.
SkyGradient::SkyGradient(const Colors& colors) : colors_(std::make_shared<const Colors>(colors)) {}

std::string SkyGradient::toString() const {
  char text[64];
  std::snprintf(text, sizeof text, "SkyGradient(0x%08x -> 0x%08x)", top().toArgb(),
                bottom().toArgb());
  return text;
}

SkyGradient SkyGradient::lerp(const SkyGradient& a, const SkyGradient& b, double t) {
  // At the ends, and between equal gradients, the input itself is returned. This keeps its shared
  // colours, allocates nothing and holds t within 0 to 1.
  if (t <= 0) return a;
  if (t >= 1) return b;
  if (a == b) return a;
  Colors out;
  for (std::size_t i = 0; i < kStops; ++i) {
    const SkyColor& x = a.colors()[i];
    const SkyColor& y = b.colors()[i];
    out[i] = {x.a + (y.a - x.a) * t, x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t,
              x.b + (y.b - x.b) * t};
  }
  return SkyGradient(out);
}

namespace {
SkyGradient::Colors colorsOf(const std::array<std::uint32_t, SkyGradient::kStops>& rgb) {
  SkyGradient::Colors out;
  for (std::size_t i = 0; i < rgb.size(); ++i) out[i] = SkyColor::fromRgb(rgb[i]);
  return out;
}

// Rows are picked by the numeric value of SkyPhase, so they must stay in the enum's order. Each
// row holds one colour per position in kSkyStopPositions. The table is built on first use and then
// shared.
const std::array<SkyGradient, 7>& phaseGradients() {
  static const std::array<SkyGradient, 7> table = {
      SkyGradient(colorsOf({0x0a1726, 0x0e264f, 0x0e2650, 0x0e2651, 0x0f2a56, 0x0f2a56, 0x10305f,
                            0x113566, 0x123d70})),
      SkyGradient(colorsOf({0x5d4885, 0x8a5b82, 0x8b5c82, 0x8c5c82, 0x925f82, 0x935f82, 0x9f6784,
                            0xa96e86, 0xb77788})),
      SkyGradient(colorsOf({0x6c93d6, 0xa7b3b5, 0xa9b4b4, 0xaab5b3, 0xb3baae, 0xb4baae, 0xcac39d,
                            0xdbca90, 0xf4d57c})),
      SkyGradient(colorsOf({0x1686e4, 0x55afec, 0x57b0ec, 0x58b1ec, 0x62b7ed, 0x63b7ee, 0x74c3f0,
                            0x82ccf1, 0x97d9f4})),
      SkyGradient(colorsOf({0x0c54c5, 0x3281d7, 0x3382d8, 0x3483d8, 0x398adb, 0x3a8adb, 0x4497e0,
                            0x4da0e4, 0x59afea})),
      SkyGradient(colorsOf({0x80486b, 0xbc5548, 0xbd5646, 0xbe5746, 0xc65b3f, 0xc75b3f, 0xd56432,
                            0xde7933, 0xec9833})),
      SkyGradient(colorsOf({0x424286, 0x9c5b77, 0x9f5c77, 0xa05c76, 0xaa6370, 0xab636f, 0xbe6f63,
                            0xcd795a, 0xd47b48})),
  };
  return table;
}
}  // namespace

namespace {
// Undoes the sRGB transfer curve, because luminance has to be summed over linear light, not over
// the stored channel values.
double linear(double c) {
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
}  // namespace

namespace {
double luminance(const SkyColor& c) {
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}
}  // namespace

bool inkShouldBeLight(const SkyColor& behind) {
  // Relative luminance L: white contrasts (1.05 / (L + 0.05)) at least as much as black
  // ((L + 0.05) / 0.05) while (L + 0.05)² ≤ 0.0525, that is L ≤ 0.179.
  constexpr double kEvenContrast = 0.17913;
  return luminance(behind) <= kEvenContrast;
}

// Judges the upper half by its brightest stop, so light ink is chosen when even that stop is dark
// enough for it. The loop ends at the first stop past 0.51 and so needs positions in ascending
// order.
bool skyIsDark(const SkyGradient& gradient) {
  const SkyColor* brightest = &gradient.colors()[0];
  for (std::size_t i = 0; i < SkyGradient::kStops && kSkyStopPositions[i] <= 0.51; ++i) {
    const SkyColor& c = gradient.colors()[i];
    if (luminance(c) > luminance(*brightest)) brightest = &c;
  }
  return inkShouldBeLight(*brightest);
}

SkyColor skyColorAt(const SkyGradient& gradient, double position) {
  const double p = std::clamp(position, 0.0, 1.0);
  std::size_t i = 0;
  while (i + 2 < SkyGradient::kStops && kSkyStopPositions[i + 1] < p) ++i;
  const double from = kSkyStopPositions[i], to = kSkyStopPositions[i + 1];
  const double t = to > from ? std::clamp((p - from) / (to - from), 0.0, 1.0) : 0;
  const SkyColor& x = gradient.colors()[i];
  const SkyColor& y = gradient.colors()[i + 1];
  return {x.a + (y.a - x.a) * t, x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t,
          x.b + (y.b - x.b) * t};
}

const SkyGradient& skyPhaseGradient(SkyPhase phase) {
  return phaseGradients()[static_cast<std::size_t>(phase)];
}

double skyPhaseStarOpacity(SkyPhase phase) {
  // In the same order as the gradient table, since both are indexed by the phase's value.
  static constexpr std::array<double, 7> opacity = {0.6, 0.28, 0.25, 0.125, 0.15, 0.3, 0.33};
  return opacity[static_cast<std::size_t>(phase)];
}

SkyFrame SkyFrame::forPhase(SkyPhase phase) {
  return {skyPhaseGradient(phase), skyPhaseStarOpacity(phase)};
}

SkyFrame SkyFrame::lerp(const SkyFrame& a, const SkyFrame& b, double t) {
  if (t <= 0) return a;
  if (t >= 1) return b;
  return {SkyGradient::lerp(a.gradient, b.gradient, t),
          a.starOpacity + (b.starOpacity - a.starOpacity) * t};
}

double SkyFrame::deltaTo(const SkyFrame& other) const {
  if (gradient.sharesColorsWith(other.gradient)) return 0;
  double worst = 0;
  for (std::size_t i = 0; i < SkyGradient::kStops; ++i) {
    const SkyColor& x = gradient.colors()[i];
    const SkyColor& y = other.gradient.colors()[i];
    worst = std::max({worst, std::abs(x.r - y.r), std::abs(x.g - y.g), std::abs(x.b - y.b)});
  }
  return worst * 255.0;
}

namespace {
using Stops = std::array<std::pair<double, SkyPhase>, SkyTimeline::kStops>;

// The sun stays up: lowest (and golden) around midnight, never a night, dawn or dusk.
Stops polarDayStops(double n) {
  return {{{wrap24(n - 12), SkyPhase::sunrise},
           {wrap24(n - 9), SkyPhase::sunrise},
           {wrap24(n - 6), SkyPhase::morning},
           {wrap24(n - 3), SkyPhase::morning},
           {wrap24(n + 3), SkyPhase::afternoon},
           {wrap24(n + 6), SkyPhase::afternoon},
           {wrap24(n + 9), SkyPhase::sunset},
           {wrap24(n + 10.5), SkyPhase::sunset}}};
}

// The sun stays down: night with a twilight around noon, never a sunrise or daylight.
Stops polarNightStops(double n) {
  return {{{wrap24(n - 12), SkyPhase::night},
           {wrap24(n - 6), SkyPhase::night},
           {wrap24(n - 3), SkyPhase::night},
           {wrap24(n - 1.5), SkyPhase::dawn},
           {wrap24(n + 1.5), SkyPhase::dusk},
           {wrap24(n + 3), SkyPhase::night},
           {wrap24(n + 6), SkyPhase::night},
           {wrap24(n + 9), SkyPhase::night}}};
}
}  // namespace

SkyTimeline::SkyTimeline(const SkySolarEvents& events) : events_(events) {
  const double s = events.sunrise, n = events.noon, e = events.sunset;
  // Scales twilight to the night so that its stops cannot cross. The outer stops lie 1.25 * d from
  // sunset and sunrise, together at most the whole night: a night of 2 hours gives d = 0.8, and
  // both night stops meet 1 hour after sunset. From 2.5 hours on, d stays 1.
  const double d = std::min(events.nightLength() / 2.5, 1.0);
  Stops stops = {{
      {wrap24(s - 1.25 * d), SkyPhase::night},
      {wrap24(s - 0.6 * d), SkyPhase::dawn},
      {wrap24(s), SkyPhase::sunrise},
      {wrap24(s + (n - s) / 2), SkyPhase::morning},
      {wrap24(n + (e - n) / 2), SkyPhase::afternoon},
      {wrap24(e), SkyPhase::sunset},
      {wrap24(e + 0.6 * d), SkyPhase::dusk},
      {wrap24(e + 1.25 * d), SkyPhase::night},
  }};
  // A polar day or night replaces the stops built above, where sunrise and sunset are not real
  // crossings of the horizon.
  if (events.polarDay()) stops = polarDayStops(n);
  if (events.polarNight()) stops = polarNightStops(n);
  // Wrapping can carry a stop past midnight, for example dusk at 24.1 to 0.1, so the stops are put
  // back in clock order for the search in gradientAt. Equal hours keep their order.
  std::stable_sort(stops.begin(), stops.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  for (std::size_t i = 0; i < kStops; ++i) {
    hours_[i] = stops[i].first;
    phases_[i] = stops[i].second;
  }
}

SkyGradient SkyTimeline::gradientAt(double hour) const {
  double h = wrap24(hour);
  const double first = hours_.front(), last = hours_.back();
  // Between the first and last stop the hour lies in an ordinary interval, and this check is what
  // guarantees that the search below ends.
  if (first <= h && h < last) {
    std::size_t i = 0;
    while (!(hours_[i] <= h && h < hours_[i + 1])) ++i;
    const double span = hours_[i + 1] - hours_[i];
    const double t = span > 0 ? (h - hours_[i]) / span : 0;
    return SkyGradient::lerp(skyPhaseGradient(phases_[i]), skyPhaseGradient(phases_[i + 1]), t);
  }
  // Otherwise the hour lies in the interval that runs over midnight. With the last stop at 19.25
  // and the first at 4.75, hour 1 counts as 25, and t is 5.75 / 9.5, about 0.61.
  if (h < first) h += 24;
  const double span = first + 24 - last;
  const double t = std::clamp(span > 0 ? (h - last) / span : 0.0, 0.0, 1.0);
  return SkyGradient::lerp(skyPhaseGradient(phases_.back()), skyPhaseGradient(phases_.front()), t);
}

SkyFrame SkyTimeline::frameAt(double hour) const {
  const double h = wrap24(hour);
  // Under a sun that never sets the stars stay faint, whatever the hour.
  const double stars = events_.polarDay() ? starOpacityAt(h) * 0.2 : starOpacityAt(h);
  return {gradientAt(h), stars};
}

double SkyTimeline::starOpacityAt(double hour) {
  // Maps the day to -1 to 1 with noon at 0, so opacity is 0.6 at midnight, 0.3 at 6 and 18, and 0
  // at noon.
  const double x = wrap24(hour) / 24 * 2 - 1;
  return 0.6 * std::abs(x);
}

namespace {
// Insertion-ordered: the oldest insertion is evicted first, a hit does not reorder.
struct TimelineCache {
  std::deque<SkySolarEvents> order;
  std::unordered_map<SkySolarEvents, std::shared_ptr<const SkyTimeline>, SkySolarEventsHash> map;
};

TimelineCache& cache() {
  static TimelineCache instance;
  return instance;
}
}  // namespace

std::shared_ptr<const SkyTimeline> SkyTimeline::of(const SkySolarEvents& events) {
  auto& c = cache();
  if (auto it = c.map.find(events); it != c.map.end()) return it->second;
  if (c.order.size() >= kCacheSize) {
    // The map entry goes first because its key is read from the front of the queue. Callers that
    // still hold the evicted timeline keep it alive through their shared pointer.
    c.map.erase(c.order.front());
    c.order.pop_front();
  }
  auto timeline = std::make_shared<const SkyTimeline>(events);
  c.order.push_back(events);
  c.map.emplace(events, timeline);
  return timeline;
}

std::shared_ptr<const SkyTimeline> SkyTimeline::fallback() {
  return of(SkySolarEvents::fallback());
}

std::size_t SkyTimeline::cacheSize() {
  return cache().order.size();
}

// Index 0 is the entry that will be evicted next; an index past the end gives no value.
std::optional<SkySolarEvents> SkyTimeline::cacheEntryAt(std::size_t index) {
  auto& c = cache();
  if (index >= c.order.size()) return std::nullopt;
  return c.order[index];
}

void SkyTimeline::clearCache() {
  cache().order.clear();
  cache().map.clear();
}

namespace LocationSky {
SkySolarEvents skySolarEvents(const LocationModel& location) {
  const std::optional<SunDay>& day = location.sunDay();
  // A location without sun times still gets a sky, drawn from the fallback events.
  if (!day) return SkySolarEvents::fallback();
  using std::chrono::milliseconds;
  return SkySolarEvents::fromDurations(milliseconds(day->noon), milliseconds(day->sunrise),
                                       milliseconds(day->sunset));
}

std::shared_ptr<const SkyTimeline> skyTimeline(const LocationModel& location) {
  return SkyTimeline::of(skySolarEvents(location));
}

SkyFrame skyFrameAt(const LocationModel& location, const ZonedDateTime& dateTime) {
  // Uses the local clock time held in dateTime, so it has to be in the same zone as the location's
  // sun times.
  return skyTimeline(location)->frameAt(sampleHour(dateTime));
}

SkyGradient skyGradientAt(const LocationModel& location, const ZonedDateTime& dateTime) {
  return skyFrameAt(location, dateTime).gradient;
}
}  // namespace LocationSky

}  // namespace meridale
