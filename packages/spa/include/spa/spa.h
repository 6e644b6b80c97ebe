#pragma once

#include <optional>
#include <span>
#include <vector>

namespace meridale {

// A date and time as the clock of the caller's zone shows it; `SPAParams::timezone` says which
// zone that is.
struct SPADateTime {
  int year = 2000;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int microsecond = 0;
};

// Inputs of one solar computation. Only the date, place and zone vary; the site values are the
// fixed defaults below.
struct SPAParams {
  SPAParams(const SPADateTime& date, double latitude, double longitude, double timezone);

  SPADateTime date;
  double second;    // of `date`, with its fraction
  double timezone;  // hours east of UTC of the clock the results are wanted in
  double deltaUt1 = 0;
  double deltaT = 0;
  double longitude;  // degrees, east positive
  double latitude;   // degrees, north positive
  double elevation = 0;
  double pressure = 1013;
  double temperature = 15;
  double slope = 0;
  double azmRotation = 0;
  double atmosRefract = 0.5667;
};

// Sun position at the instant and the local hours of transit, sunrise and sunset of the date.
// The three event hours are in [0, 24), or all three are kSpaNoEvent when the sun neither rises
// nor sets that day.
struct SPAOutput {
  std::optional<double> zenith;
  std::optional<double> azimuth;  // westward from south, [0, 360)
  std::optional<double> transit;
  std::optional<double> sunrise;
  std::optional<double> sunset;

  friend bool operator==(const SPAOutput&, const SPAOutput&) = default;
};

inline constexpr double kSpaNoEvent = -99999;

SPAOutput spaCalculate(const SPAParams& params);

// spaCalculate with the events of the day that `params.date` names on the caller's clock: the
// transit nearest that day's noon, the sunrise before it and the sunset after it, in local hours
// wrapped into [0, 24) as spaCalculate gives them. spaCalculate's events belong to the UTC day of
// the date, which is a day earlier or later than the local one wherever the zone is far from UTC,
// and the sun's times move by minutes a day at high latitudes.
SPAOutput spaCalculateLocalDay(const SPAParams& params);

// spaCalculate of each of `params`, in order, with equal results. The sun's geocentric position
// and nutation are computed once per instant and the day's ephemerides once per date, so many
// places at one instant (or on one date) cost little more than one.
std::vector<SPAOutput> spaCalculateAll(std::span<const SPAParams> params);

}  // namespace meridale
