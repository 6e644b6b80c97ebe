#pragma once

#include <array>
#include <optional>
#include <span>

#include "spa/periodic_terms.h"
#include "spa/spa.h"

// The steps of the solar computation, each named after the quantity it computes. Angles are in
// degrees unless said otherwise.
namespace meridale::spa {

// Working values of one evaluation for one julian day.
struct SPAIntermediate {
  double jd = 0;   // julian day
  double jc = 0;   // julian century
  double jde = 0;  // julian ephemeris day
  double jce = 0;  // julian ephemeris century
  double jme = 0;  // julian ephemeris millennium
  double l = 0;    // heliocentric longitude
  double b = 0;    // heliocentric latitude
  double r = 0;    // radius vector, astronomical units
  double theta = 0;
  double beta = 0;
  std::array<double, 5> x{};  // X0 … X4
  double delPsi = 0;
  double delEpsilon = 0;
  double epsilon0 = 0;  // arc seconds
  double epsilon = 0;
  double delTau = 0;
  double lambda = 0;
  double nu0 = 0;
  double nu = 0;
  double alpha = 0;
  double delta = 0;
  double h = 0;
  double xi = 0;
  double delAlpha = 0;
  double deltaPrime = 0;
  double hPrime = 0;
  double e0 = 0;
  double delE = 0;
  double e = 0;
};

double limitDegrees(double degrees);       // [0, 360)
double limitDegrees180(double degrees);    // [0, 180)
double limitDegrees180pm(double degrees);  // (-180, 180]
double limitZero2One(double value);        // [0, 1)

double julianDay(const SPADateTime& date, double second, double timezone, double deltaUt1 = 0);
void calculateGeoSun(SPAIntermediate& record, double jd, double deltaT = 0);

double earthPeriodicTermSum(std::span<const PeriodicTerm> terms, double jme);
double earthHeliocentricLongitude(double jme);
double earthHeliocentricLatitude(double jme);
double earthRadiusVector(double jme);

double meanElongationMoonSun(double jce);
double meanAnomalySun(double jce);
double meanAnomalyMoon(double jce);
double argumentLatitudeMoon(double jce);
double ascendingLongitudeMoon(double jce);

struct Nutation {
  double delPsi;
  double delEpsilon;
};
Nutation nutationLongAndObliquity(const std::array<double, 5>& x, double jce);

double greenwichMeanSiderealTime(double jd, double jc);
double greenwichSiderealTime(double nu0, double delPsi, double epsilon);
double geocentricRightAscention(double lambda, double epsilon, double beta);
double geocentricDeclination(double beta, double epsilon, double lambda);

struct Parallax {
  double delAlpha;
  double deltaPrime;
};
Parallax rightAscentionParallax(double latitude, double xi, double h, double delta,
                                double elevation = 0);
double topocentricElevationAngle(double latitude, double deltaPrime, double hPrime);
double atmosphericRefractionCorrection(double pressure, double temperature, double atmosRefract,
                                       double e0);
double topocentricAzimuthAngleAstro(double hPrime, double latitude, double deltaPrime);

// What rise, transit and set depend on besides the place: the sidereal time at 0h of the date
// and the sun's apparent right ascension and declination at 0h of the day before, the date and
// the day after.
struct DayEphemeris {
  double nu = 0;
  std::array<double, 3> alpha{};
  std::array<double, 3> delta{};
};
DayEphemeris dayEphemeris(const SPADateTime& date, double deltaT);
// Transit, sunrise and sunset of `params`' place on the date of `day`.
void sunRiseTransitSet(SPAOutput& output, const SPAParams& params, const DayEphemeris& day);

// The events of one UTC day as fractions of that day. Without `near`, each is the day's own, as
// the published algorithm gives them (within a correction's seconds of [0, 1)). With it, the
// transit is the one nearest that fraction of the day and the sunrise and sunset are those around
// it, wherever they fall (a little outside [-1, 2) at most): what a local day whose noon lies near
// a UTC midnight needs. nullopt when the sun neither rises nor sets.
struct DayEvents {
  double transit;
  double sunrise;
  double sunset;
};
std::optional<DayEvents> utcDayEvents(const SPAParams& params, const DayEphemeris& day,
                                      std::optional<double> near = std::nullopt);

double instantJulianDay(const SPAParams& params);
// Zenith and azimuth of `params`' place from the geocentric values at its instant.
void topocentricSun(SPAOutput& output, const SPAParams& params, const SPAIntermediate& geo);
double sunHourAngleAtRiseSet(double latitude, double delta0, double h0Prime);
double rtsAlphaDeltaPrime(const std::array<double, 3>& values, double n);
double sunRiseAndSet(const std::array<double, 3>& m, const std::array<double, 3>& h,
                     const std::array<double, 3>& deltaPrime, double latitude,
                     const std::array<double, 3>& hPrime, double h0Prime, int sun);
double dayFrac2LocalHr(double dayFrac, double timezone);

}  // namespace meridale::spa
