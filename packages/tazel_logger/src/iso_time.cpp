#include "tazel_logger/iso_time.h"

#include <cstdio>
#include <ctime>

namespace meridale {

std::string iso8601Text(std::chrono::system_clock::time_point wallTime) {
  using namespace std::chrono;
  const auto micros = time_point_cast<microseconds>(wallTime);
  const auto day = floor<days>(micros);
  const year_month_day date{day};
  const hh_mm_ss<microseconds> time{micros - day};
  const int year = static_cast<int>(date.year());
  char buffer[64];
  int length;
  if (year >= 0 && year <= 9999) {
    length = std::snprintf(buffer, sizeof buffer, "%04d", year);
  } else {
    length = std::snprintf(buffer, sizeof buffer, "%c%06d", year < 0 ? '-' : '+',
                           year < 0 ? -year : year);
  }
  const long long sub = time.subseconds().count();
  length += std::snprintf(buffer + length, sizeof buffer - length,
                          "-%02u-%02uT%02d:%02d:%02d.%03lld", static_cast<unsigned>(date.month()),
                          static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                          static_cast<int>(time.minutes().count()),
                          static_cast<int>(time.seconds().count()), sub / 1000);
  if (sub % 1000 != 0) {
    std::snprintf(buffer + length, sizeof buffer - length, "%03lld", sub % 1000);
  }
  return buffer;
}

std::string localIso8601Text(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  long offset = 0;
  if (::localtime_r(&seconds, &local)) offset = local.tm_gmtoff;
  return iso8601Text(time + std::chrono::seconds(offset));
}

std::string utcIso8601Text(std::chrono::system_clock::time_point time) {
  return iso8601Text(time) + "Z";
}

}  // namespace meridale
