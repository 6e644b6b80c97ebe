/*
 * Computes where the sun stands for a place and instant, and when it rises, transits and sets
 * there. The position path turns the date into a julian day, lets calculateGeoSun fill an
 * SPAIntermediate with the geocentric values, and has topocentricSun shift them to the observer
 * and write zenith and azimuth. The event path samples right ascension and declination at three
 * midnights in dayEphemeris, and utcDayEvents interpolates between them; its day fractions then
 * become clock hours. The batch call runs the same steps but keeps the place-independent results
 * for reuse. No state outlives a call.
 */
#include "spa/spa.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "spa/spa_steps.h"

namespace meridale {

// The fraction folded into `second` is what instantJulianDay reads, not date.second, so the two
// must be kept in step if `date` is changed later. 7 s, 250 ms and 500 µs give 7.2505.
SPAParams::SPAParams(const SPADateTime& date, double latitude, double longitude, double timezone)
    : date(date),
      second(date.second + date.millisecond / 1000.0 + date.microsecond / 1000000.0),
      timezone(timezone),
      longitude(longitude),
      latitude(latitude) {}

namespace spa {

namespace {

constexpr double kPi = 3.1415926535897932384626433832795028841971;
constexpr double kSunRadius = 0.26667;
constexpr double kSecondsPerDay = 86400;

// Indices into the m, h, hPrime and deltaPrime arrays of utcDayEvents; the order must match the
// way m is filled there.
enum { kTransit = 0, kRise = 1, kSet = 2 };

double deg2rad(double degrees) {
  return (kPi / 180.0) * degrees;
}
double rad2deg(double radians) {
  return (180.0 / kPi) * radians;
}
double frac(double value) {
  return value - std::floor(value);
}

// Σ S_i·jme^i / 10^8 over the sums of one family of series.
template <std::size_t N>
double earthValues(const std::array<std::span<const PeriodicTerm>, N>& series, double jme) {
  // At jme = 0 the first series still counts in full, because std::pow(0, 0) is 1, while the
  // higher ones drop out.
  double sum = 0;
  for (std::size_t i = 0; i < N; ++i)
    sum += earthPeriodicTermSum(series[i], jme) * std::pow(jme, static_cast<double>(i));
  return sum / 1.0e8;
}

}  // namespace

// Flooring rounds towards minus infinity, so negative angles wrap upwards: -30 / 360 has the
// fraction 0.91667, which gives 330.
double limitDegrees(double degrees) {
  double limited = 360.0 * frac(degrees / 360.0);
  if (limited < 0) limited += 360.0;
  return limited;
}

double limitDegrees180(double degrees) {
  double limited = 180.0 * frac(degrees / 180.0);
  if (limited < 0) limited += 180.0;
  return limited;
}

// Keeps an hour angle signed, so that a sun just short of the meridian reads -0.1 and not 359.9.
// 190 becomes -170, and both 180 and -180 come out as 180.
double limitDegrees180pm(double degrees) {
  double limited = 360.0 * frac(degrees / 360.0);
  if (limited < -180.0) {
    limited += 360.0;
  } else if (limited > 180.0) {
    limited -= 360.0;
  }
  return limited;
}

double limitZero2One(double value) {
  double limited = frac(value);
  if (limited < 0) limited += 1.0;
  return limited;
}

// The day enters the sum linearly, so a day of 0 or 32 runs into the neighbouring month;
// spaCalculateLocalDay relies on this. Seconds come from `second`, and date.second is ignored.
double julianDay(const SPADateTime& date, double second, double timezone, double deltaUt1) {
  int year = date.year;
  int month = date.month;
  const double dayDecimal =
      date.day + (date.hour - timezone + (date.minute + (second + deltaUt1) / 60.0) / 60.0) / 24.0;
  // January and February count as months 13 and 14 of the year before, which puts the leap day at
  // the end of the counted year.
  if (month <= 2) {
    year -= 1;
    month += 12;
  }
  // For 2000-01-01 12:00 the year is 1999 and the month 13: 2452653 + 428 + 1.5 - 1524.5 =
  // 2451558, and the Gregorian step below takes off 13 to give 2451545.
  double jd = std::floor(365.25 * (year + 4716.0)) + std::floor(30.6001 * (month + 1)) +
              dayDecimal - 1524.5;
  // Dates after the reform drop the century leap days that the Julian calendar has too many of:
  // for 1999, a is 19 and the shift is 2 - 19 + 4 = -13.
  if (jd > 2299160.0) {
    const double a = std::trunc(year / 100.0);
    jd += 2 - a + std::trunc(a / 4);
  }
  return jd;
}

double earthPeriodicTermSum(std::span<const PeriodicTerm> terms, double jme) {
  double sum = 0;
  for (const PeriodicTerm& term : terms) sum += term.a * std::cos(term.b + term.c * jme);
  return sum;
}

double earthHeliocentricLongitude(double jme) {
  return limitDegrees(rad2deg(earthValues(kEarthLTerms, jme)));
}

double earthHeliocentricLatitude(double jme) {
  return rad2deg(earthValues(kEarthBTerms, jme));
}

double earthRadiusVector(double jme) {
  return earthValues(kEarthRTerms, jme);
}

// This polynomial and the four after it return degrees that are not wrapped;
// nutationLongAndObliquity uses them just inside sines and cosines, where whole turns cancel.
double meanElongationMoonSun(double jce) {
  return 297.85036 + 445267.11148 * jce - 0.0019142 * jce * jce + jce * jce * jce / 189474.0;
}

double meanAnomalySun(double jce) {
  return 357.52772 + 35999.05034 * jce - 0.0001603 * jce * jce - jce * jce * jce / 300000.0;
}

double meanAnomalyMoon(double jce) {
  return 134.96298 + 477198.867398 * jce + 0.0086972 * jce * jce + jce * jce * jce / 56250.0;
}

double argumentLatitudeMoon(double jce) {
  return 93.27191 + 483202.017538 * jce - 0.0036825 * jce * jce + jce * jce * jce / 327270.0;
}

double ascendingLongitudeMoon(double jce) {
  return 125.04452 - 1934.136261 * jce + 0.0020708 * jce * jce + jce * jce * jce / 450000.0;
}

// Row i of the multipliers belongs to row i of the coefficients, so both tables must keep the same
// order and length. x must be in the order X0 … X4.
Nutation nutationLongAndObliquity(const std::array<double, 5>& x, double jce) {
  double sumPsi = 0;
  double sumEpsilon = 0;
  for (std::size_t i = 0; i < kNutationTerms.size(); ++i) {
    double s = 0;
    for (std::size_t j = 0; j < x.size(); ++j) s += x[j] * kNutationMultipliers[i].y[j];
    const NutationCoefficients& t = kNutationTerms[i];
    sumPsi += (t.a + t.b * jce) * std::sin(deg2rad(s));
    sumEpsilon += (t.c + t.d * jce) * std::cos(deg2rad(s));
  }
  // The coefficients are in units of 0.0001 arc seconds, and 10000 · 3600 turns them into degrees:
  // -171996 is -17.1996 arc seconds, or about -0.00478 degrees.
  return Nutation{sumPsi / 36000000.0, sumEpsilon / 36000000.0};
}

namespace {

// Returns arc seconds, not degrees; calculateGeoSun divides by 3600. At jme = 0 this is 84381.448,
// about 23.439 degrees.
double eclipticMeanObliquity(double jme) {
  const double u = jme / 10.0;
  return 84381.448 - 4680.93 * u - 1.55 * std::pow(u, 2) + 1999.25 * std::pow(u, 3) -
         51.38 * std::pow(u, 4) - 249.67 * std::pow(u, 5) - 39.05 * std::pow(u, 6) +
         7.12 * std::pow(u, 7) + 27.87 * std::pow(u, 8) + 5.79 * std::pow(u, 9) +
         2.45 * std::pow(u, 10);
}

}  // namespace

// Takes the julian day without ΔT, since it follows the Earth's rotation. A day adds one full turn
// and about 0.9856 degrees: 280.4606 at 2451545.0 becomes 281.4463 a day later.
double greenwichMeanSiderealTime(double jd, double jc) {
  return limitDegrees(280.46061837 + 360.98564736629 * (jd - 2451545.0) +
                      jc * jc * (0.000387933 - jc / 38710000.0));
}

// The result may lie slightly outside [0, 360), as nutation is added after the wrap; the callers
// wrap their own differences.
double greenwichSiderealTime(double nu0, double delPsi, double epsilon) {
  return nu0 + delPsi * std::cos(deg2rad(epsilon));
}

// atan2 keeps the quadrant that a plain arctangent would lose, so the result covers the whole
// circle once wrapped.
double geocentricRightAscention(double lambda, double epsilon, double beta) {
  const double lambdaRad = deg2rad(lambda);
  const double epsilonRad = deg2rad(epsilon);
  return limitDegrees(rad2deg(std::atan2(
      std::sin(lambdaRad) * std::cos(epsilonRad) - std::tan(deg2rad(beta)) * std::sin(epsilonRad),
      std::cos(lambdaRad))));
}

double geocentricDeclination(double beta, double epsilon, double lambda) {
  const double betaRad = deg2rad(beta);
  const double epsilonRad = deg2rad(epsilon);
  return rad2deg(std::asin(std::sin(betaRad) * std::cos(epsilonRad) +
                           std::cos(betaRad) * std::sin(epsilonRad) * std::sin(deg2rad(lambda))));
}

// Overwrites the geocentric fields from top to bottom, each step reading earlier ones, so the
// order matters. The fields from h onwards are left for topocentricSun.
void calculateGeoSun(SPAIntermediate& r, double jd, double deltaT) {
  r.jd = jd;
  r.jc = (jd - 2451545.0) / 36525.0;
  // Two time scales run side by side: jd and jc drive the sidereal time, while jde, jce and jme,
  // which include ΔT, drive the sun's motion and the nutation.
  r.jde = jd + deltaT / kSecondsPerDay;
  r.jce = (r.jde - 2451545.0) / 36525.0;
  r.jme = r.jce / 10.0;

  r.l = earthHeliocentricLongitude(r.jme);
  r.b = earthHeliocentricLatitude(r.jme);
  r.r = earthRadiusVector(r.jme);

  // Seen from the Earth, the sun lies opposite to the Earth's heliocentric place. l is in [0,
  // 360), so one subtraction is enough to wrap.
  r.theta = r.l + 180.0;
  if (r.theta >= 360.0) r.theta -= 360.0;
  r.beta = -r.b;

  r.x = {meanElongationMoonSun(r.jce), meanAnomalySun(r.jce), meanAnomalyMoon(r.jce),
         argumentLatitudeMoon(r.jce), ascendingLongitudeMoon(r.jce)};
  const Nutation nutation = nutationLongAndObliquity(r.x, r.jce);
  r.delPsi = nutation.delPsi;
  r.delEpsilon = nutation.delEpsilon;

  r.epsilon0 = eclipticMeanObliquity(r.jme);
  r.epsilon = r.epsilon0 / 3600.0 + r.delEpsilon;

  // Aberration in degrees, which shrinks as the distance r.r grows; it needs the radius vector
  // computed above.
  r.delTau = -20.4898 / (3600.0 * r.r);
  r.lambda = r.theta + r.delPsi + r.delTau;

  r.nu0 = greenwichMeanSiderealTime(r.jd, r.jc);
  r.nu = greenwichSiderealTime(r.nu0, r.delPsi, r.epsilon);

  r.alpha = geocentricRightAscention(r.lambda, r.epsilon, r.beta);
  r.delta = geocentricDeclination(r.beta, r.epsilon, r.lambda);
}

// Shifts the sun from the Earth's centre to the observer. x and y are the observer's distances
// from the axis and from the equatorial plane in Earth radii, on a flattened Earth, with the
// elevation in metres.
Parallax rightAscentionParallax(double latitude, double xi, double h, double delta,
                                double elevation) {
  const double latRad = deg2rad(latitude);
  const double xiRad = deg2rad(xi);
  const double hRad = deg2rad(h);
  const double deltaRad = deg2rad(delta);
  const double u = std::atan(0.99664719 * std::tan(latRad));
  const double x = std::cos(u) + elevation * std::cos(latRad) / 6378140.0;
  const double y = 0.99664719 * std::sin(u) + elevation * std::sin(latRad) / 6378140.0;

  const double delAlphaRad = std::atan2(-x * std::sin(xiRad) * std::sin(hRad),
                                        std::cos(deltaRad) - x * std::sin(xiRad) * std::cos(hRad));
  const double deltaPrime =
      rad2deg(std::atan2((std::sin(deltaRad) - y * std::sin(xiRad)) * std::cos(delAlphaRad),
                         std::cos(deltaRad) - x * std::sin(xiRad) * std::cos(hRad)));
  return Parallax{rad2deg(delAlphaRad), deltaPrime};
}

double topocentricElevationAngle(double latitude, double deltaPrime, double hPrime) {
  const double latRad = deg2rad(latitude);
  const double deltaPrimeRad = deg2rad(deltaPrime);
  return rad2deg(std::asin(std::sin(latRad) * std::sin(deltaPrimeRad) +
                           std::cos(latRad) * std::cos(deltaPrimeRad) * std::cos(deg2rad(hPrime))));
}

// Lifts the elevation by refraction, but just while some of the disc can be seen: with the default
// site values, from -0.83337 degrees up. Lower down the correction is 0. At e0 = 0 the defaults
// give about 0.476 degrees.
double atmosphericRefractionCorrection(double pressure, double temperature, double atmosRefract,
                                       double e0) {
  double delE = 0;
  if (e0 >= -1 * (kSunRadius + atmosRefract)) {
    delE = (pressure / 1010.0) * (283.0 / (273.0 + temperature)) * 1.02 /
           (60.0 * std::tan(deg2rad(e0 + 10.3 / (e0 + 5.11))));
  }
  return delE;
}

// Zero is south and angles grow westward: at latitude 51.5 and declination 0, an hour angle of 0
// gives 0 and one of 90 gives 90, due west.
double topocentricAzimuthAngleAstro(double hPrime, double latitude, double deltaPrime) {
  const double hPrimeRad = deg2rad(hPrime);
  const double latRad = deg2rad(latitude);
  return limitDegrees(rad2deg(std::atan2(
      std::sin(hPrimeRad),
      std::cos(hPrimeRad) * std::sin(latRad) - std::tan(deg2rad(deltaPrime)) * std::cos(latRad))));
}

// Solves for the hour angle at which the sun's centre reaches h0Prime. A cosine beyond ±1 means it
// stays above or below that height all day. At the equator with declination 0 the result is about
// 90.83 degrees, a day of some 12.11 hours.
double sunHourAngleAtRiseSet(double latitude, double delta0, double h0Prime) {
  const double latRad = deg2rad(latitude);
  const double delta0Rad = deg2rad(delta0);
  const double argument = (std::sin(deg2rad(h0Prime)) - std::sin(latRad) * std::sin(delta0Rad)) /
                          (std::cos(latRad) * std::cos(delta0Rad));
  // NaN fails the test too.
  if (!(std::fabs(argument) <= 1)) return kSpaNoEvent;
  return limitDegrees180(rad2deg(std::acos(argument)));
}

// Runs a parabola through the three midnight values; n counts days from the middle one, so n = -1,
// 0 and 1 return the values themselves.
double rtsAlphaDeltaPrime(const std::array<double, 3>& values, double n) {
  double a = values[1] - values[0];
  double b = values[2] - values[1];
  // A jump this large is right ascension passing 360, not motion: from 359.6 to 0.5 the difference
  // is -359.1, whose fraction 0.9 is the true step.
  if (std::fabs(a) >= 2.0) a = limitZero2One(a);
  if (std::fabs(b) >= 2.0) b = limitZero2One(b);
  return values[1] + n * (a + b + (b - a) * n) / 2.0;
}

// One Newton step: the height error divided by the rate at which the height changes per day.
// hPrime is negative at sunrise, so a sun already too high moves sunrise earlier and sunset later.
// The entries at index `sun` must all belong to m[sun].
double sunRiseAndSet(const std::array<double, 3>& m, const std::array<double, 3>& h,
                     const std::array<double, 3>& deltaPrime, double latitude,
                     const std::array<double, 3>& hPrime, double h0Prime, int sun) {
  return m[sun] +
         (h[sun] - h0Prime) / (360.0 * std::cos(deg2rad(deltaPrime[sun])) *
                               std::cos(deg2rad(latitude)) * std::sin(deg2rad(hPrime[sun])));
}

// Wraps past midnight: 0.9 of a UTC day at UTC+5 is 1.1083 days, which reads as 2.6 hours.
double dayFrac2LocalHr(double dayFrac, double timezone) {
  return 24.0 * limitZero2One(dayFrac + timezone / 24.0);
}

// Reads just year, month and day, and takes them as a UTC date whatever the caller's zone;
// spaCalculateAll keys its days on this. The three samples leave ΔT out because utcDayEvents adds
// it to the interpolation point.
DayEphemeris dayEphemeris(const SPADateTime& date, double deltaT) {
  const SPADateTime midnight{date.year, date.month, date.day};
  const double jd0 = julianDay(midnight, 0, 0);

  DayEphemeris day;
  SPAIntermediate record;
  for (int i = 0; i < 3; ++i) {
    calculateGeoSun(record, jd0 + (i - 1), 0);
    day.alpha[i] = record.alpha;
    day.delta[i] = record.delta;
    if (i == 1) day.nu = record.nu;
  }
  // Sidereal time at 0h of the date with the caller's ΔT; without one it is the middle row's.
  if (deltaT != 0) {
    calculateGeoSun(record, jd0, deltaT);
    day.nu = record.nu;
  }
  return day;
}

std::optional<DayEvents> utcDayEvents(const SPAParams& params, const DayEphemeris& day,
                                      std::optional<double> near) {
  const double nu = day.nu;
  const std::array<double, 3>& alpha = day.alpha;
  const std::array<double, 3>& delta = day.delta;

  const double h0Prime = -1 * (kSunRadius + params.atmosRefract);
  const double h0 = sunHourAngleAtRiseSet(params.latitude, delta[1], h0Prime);
  if (h0 == kSpaNoEvent) return std::nullopt;

  // First estimate of the transit, in days from 0h UTC, without regard to whole days; the branches
  // below choose the day.
  const double m0 = (alpha[1] - params.longitude - nu) / 360.0;
  std::array<double, 3> m{};
  if (near) {
    // Moves the estimate by whole days to the one closest to `near`: with m0 = 0.01 and near =
    // 0.98 the transit becomes 1.01. Rise and set are left unwrapped so that they stay on either
    // side of it.
    const double transit = m0 + std::round(*near - m0);
    m = {transit, transit - h0 / 360.0, transit + h0 / 360.0};
  } else {
    // Each event is wrapped by itself, so they need not be in order: a transit at 0.1 with h0 = 90
    // puts sunrise at 0.85 and sunset at 0.35.
    m = {limitZero2One(m0), limitZero2One(m0 - h0 / 360.0), limitZero2One(m0 + h0 / 360.0)};
  }

  std::array<double, 3> deltaPrime{};
  std::array<double, 3> hPrime{};
  std::array<double, 3> h{};
  // Refreshes the sun's declination, hour angle and height at m[i]. It must run again whenever
  // m[i] changes, because sunRiseAndSet combines all four.
  auto sunAt = [&](int i) {
    const double nuI = nu + 360.985647 * m[i];
    const double n = m[i] + params.deltaT / kSecondsPerDay;
    const double alphaPrime = rtsAlphaDeltaPrime(alpha, n);
    deltaPrime[i] = rtsAlphaDeltaPrime(delta, n);
    hPrime[i] = limitDegrees180pm(nuI + params.longitude - alphaPrime);
    h[i] = topocentricElevationAngle(params.latitude, deltaPrime[i], hPrime[i]);
  };
  for (int i = 0; i < 3; ++i) sunAt(i);
  if (near) {
    // A sunrise or sunset far from the day's midnight starts from a rougher estimate: one more
    // correction from the first keeps it within seconds at high latitudes too.
    for (int i : {kRise, kSet}) {
      m[i] = sunRiseAndSet(m, h, deltaPrime, params.latitude, hPrime, h0Prime, i);
      sunAt(i);
    }
  }

  // The hour angle left at the estimated transit is the remaining error; a sun 1 degree past the
  // meridian means a transit 1/360 day earlier.
  return DayEvents{m[kTransit] - hPrime[kTransit] / 360.0,
                   sunRiseAndSet(m, h, deltaPrime, params.latitude, hPrime, h0Prime, kRise),
                   sunRiseAndSet(m, h, deltaPrime, params.latitude, hPrime, h0Prime, kSet)};
}

void sunRiseTransitSet(SPAOutput& output, const SPAParams& params, const DayEphemeris& day) {
  const std::optional<DayEvents> events = utcDayEvents(params, day);
  if (!events) {
    output.transit = kSpaNoEvent;
    output.sunrise = kSpaNoEvent;
    output.sunset = kSpaNoEvent;
    return;
  }
  output.transit = dayFrac2LocalHr(events->transit, params.timezone);
  output.sunrise = dayFrac2LocalHr(events->sunrise, params.timezone);
  output.sunset = dayFrac2LocalHr(events->sunset, params.timezone);
}

namespace {

// The events of the local day `params.date`: the transit nearest its noon, worked out on the UTC
// day that holds that noon, with the sunrise before it and the sunset after it. The day's
// ephemeris is taken through `ephemerisOf(offset)`, for the UTC day `offset` days from the date.
template <typename EphemerisOf>
void localDayRiseTransitSet(SPAOutput& output, const SPAParams& params, EphemerisOf&& ephemerisOf) {
  // The local noon in days from the date's 0h UTC, within -1 … 1.
  const double noon = (12 - params.timezone) / 24.0;
  // Floor picks the UTC day that holds the local noon: at UTC+13 noon is -1/24, so the day is -1
  // and the target fraction 0.9583; at UTC-8 the day is 0 and the fraction 0.8333.
  const int day = static_cast<int>(std::floor(noon));
  const std::optional<DayEvents> events = utcDayEvents(params, ephemerisOf(day), noon - day);
  if (!events) {
    output.transit = kSpaNoEvent;
    output.sunrise = kSpaNoEvent;
    output.sunset = kSpaNoEvent;
    return;
  }
  auto local = [&](double fraction) {
    return 24.0 * limitZero2One(day + fraction + params.timezone / 24.0);
  };
  output.transit = local(events->transit);
  output.sunrise = local(events->sunrise);
  output.sunset = local(events->sunset);
}

}  // namespace

double instantJulianDay(const SPAParams& params) {
  return julianDay(params.date, params.second, params.timezone, params.deltaUt1);
}

void topocentricSun(SPAOutput& output, const SPAParams& params, const SPAIntermediate& geo) {
  // Works on a copy, so that one geocentric record can serve many places in spaCalculateAll.
  SPAIntermediate record = geo;
  record.h = limitDegrees(record.nu + params.longitude - record.alpha);
  record.xi = 8.794 / (3600.0 * record.r);

  const Parallax parallax =
      rightAscentionParallax(params.latitude, record.xi, record.h, record.delta, params.elevation);
  record.delAlpha = parallax.delAlpha;
  record.deltaPrime = parallax.deltaPrime;
  // The parallax moves the sun's right ascension, so the hour angle shifts by the same amount the
  // other way; elevation and azimuth both need this shifted value.
  record.hPrime = record.h - record.delAlpha;

  record.e0 = topocentricElevationAngle(params.latitude, record.deltaPrime, record.hPrime);
  record.delE = atmosphericRefractionCorrection(params.pressure, params.temperature,
                                                params.atmosRefract, record.e0);
  record.e = record.e0 + record.delE;
  output.zenith = 90.0 - record.e;
  output.azimuth = topocentricAzimuthAngleAstro(record.hPrime, params.latitude, record.deltaPrime);
}

}  // namespace spa

namespace {
// The sun's place at the instant of `params`.
SPAOutput sunPosition(const SPAParams& params) {
  using namespace spa;
  SPAOutput output;
  SPAIntermediate geo;
  calculateGeoSun(geo, instantJulianDay(params), params.deltaT);
  topocentricSun(output, params, geo);
  return output;
}
}  // namespace

SPAOutput spaCalculate(const SPAParams& params) {
  SPAOutput output = sunPosition(params);
  spa::sunRiseTransitSet(output, params, spa::dayEphemeris(params.date, params.deltaT));
  return output;
}

// Shares the position with spaCalculate and differs in the events, which may need the ephemeris of
// the UTC day before or after the date.
SPAOutput spaCalculateLocalDay(const SPAParams& params) {
  SPAOutput output = sunPosition(params);
  spa::localDayRiseTransitSet(output, params, [&](int offset) {
    // A day of the month out of range counts on into the next month (or back), as julian days do.
    return spa::dayEphemeris({params.date.year, params.date.month, params.date.day + offset},
                             params.deltaT);
  });
  return output;
}

std::vector<SPAOutput> spaCalculateAll(std::span<const SPAParams> params) {
  using namespace spa;
  // Few distinct instants and dates are expected (cards share them): a short list searched
  // in order beats a hash map. Keys compare exactly, so a shared value is the very one the
  // single call computes.
  struct Instant {
    // jd already includes the zone and deltaUt1, so neither is part of the key. Clocks whose jd
    // differs by a rounding bit just get a second entry, with the results still right.
    double jd;
    double deltaT;
    SPAIntermediate geo;
  };
  struct Day {
    int year, month, day;
    double deltaT;
    DayEphemeris ephemeris;
  };
  std::vector<Instant> instants;
  std::vector<Day> days;
  std::vector<SPAOutput> outputs(params.size());

  for (std::size_t i = 0; i < params.size(); ++i) {
    const SPAParams& p = params[i];
    const double jd = instantJulianDay(p);
    auto instant = std::find_if(instants.begin(), instants.end(), [&](const Instant& known) {
      return known.jd == jd && known.deltaT == p.deltaT;
    });
    // insert may move the vector's storage, so the iterator it returns replaces the old one before
    // geo is filled in place.
    if (instant == instants.end()) {
      instant = instants.insert(instants.end(), Instant{jd, p.deltaT, {}});
      calculateGeoSun(instant->geo, jd, p.deltaT);
    }
    auto day = std::find_if(days.begin(), days.end(), [&](const Day& known) {
      return known.year == p.date.year && known.month == p.date.month && known.day == p.date.day &&
             known.deltaT == p.deltaT;
    });
    if (day == days.end())
      day = days.insert(days.end(), Day{p.date.year, p.date.month, p.date.day, p.deltaT,
                                        dayEphemeris(p.date, p.deltaT)});
    // The place-dependent steps run for every entry and together fill all five outputs, so places
    // that share an instant or a date still get their own results.
    topocentricSun(outputs[i], p, instant->geo);
    sunRiseTransitSet(outputs[i], p, day->ephemeris);
  }
  return outputs;
}

}  // namespace meridale
