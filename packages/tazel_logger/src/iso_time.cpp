/*
 * Formats system-clock times as ISO 8601 text with milliseconds, adding three more digits when the
 * microseconds are not zero. The general form goes through snprintf and copes with years outside 0
 * to 9999; the appending form writes digits straight into the caller's string and hands such years
 * to the general one. The local variants shift the time by the zone's offset and then format it
 * like any other, so their text carries no zone mark. The UTC variant adds a Z.
 */
#include "tazel_logger/iso_time.h"

#include <cstdio>
#include <ctime>

namespace meridale {

std::string iso8601Text(std::chrono::system_clock::time_point wallTime) {
  using namespace std::chrono;
  const auto micros = time_point_cast<microseconds>(wallTime);
  // floor rounds towards the past, so a time before 1970 still gets a time of day counted forward
  // from midnight, not a negative one.
  const auto day = floor<days>(micros);
  const year_month_day date{day};
  const hh_mm_ss<microseconds> time{micros - day};
  const int year = static_cast<int>(date.year());
  char buffer[64];
  int length;
  if (year >= 0 && year <= 9999) {
    length = std::snprintf(buffer, sizeof buffer, "%04d", year);
  } else {
    // Years that do not fit four digits get a sign and at least six digits: 12345 becomes +012345
    // and -5 becomes -000005.
    length = std::snprintf(buffer, sizeof buffer, "%c%06d", year < 0 ? '-' : '+',
                           year < 0 ? -year : year);
  }
  const long long sub = time.subseconds().count();
  length += std::snprintf(buffer + length, sizeof buffer - length,
                          "-%02u-%02uT%02d:%02d:%02d.%03lld", static_cast<unsigned>(date.month()),
                          static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                          static_cast<int>(time.minutes().count()),
                          static_cast<int>(time.seconds().count()), sub / 1000);
  // 123456 microseconds print as .123 followed by 456; 123000 stop at .123.
  if (sub % 1000 != 0) {
    std::snprintf(buffer + length, sizeof buffer - length, "%03lld", sub % 1000);
  }
  return buffer;
}

namespace {

// The local zone's offset at `time`, asked of the C library once per second of the clock.
std::chrono::seconds localOffset(std::chrono::system_clock::time_point time) {
  // Kept per thread, so the two cached values always belong together without a lock.
  thread_local std::time_t cachedSecond = -1;
  thread_local long cachedOffset = 0;
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  if (seconds != cachedSecond) {
    std::tm local{};
    cachedOffset = ::localtime_r(&seconds, &local) ? local.tm_gmtoff : 0;
    cachedSecond = seconds;
  }
  return std::chrono::seconds(cachedOffset);
}

// Fills the buffer from the last digit back, so 7 with width 2 gives 07. The value must not be
// negative, digits beyond the width are cut off, and the width may not exceed the 20 characters of
// the buffer.
void appendDigits(std::string& out, long long value, int width) {
  char digits[20];
  for (int i = width - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out.append(digits, static_cast<std::size_t>(width));
}

}  // namespace

std::string localIso8601Text(std::chrono::system_clock::time_point time) {
  return iso8601Text(time + localOffset(time));
}

void appendLocalIso8601Text(std::string& out, std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  const auto micros = time_point_cast<microseconds>(time + localOffset(time));
  const auto day = floor<days>(micros);
  const year_month_day date{day};
  const int year = static_cast<int>(date.year());
  if (year < 0 || year > 9999) {
    out += iso8601Text(time + localOffset(time));  // rare: the general form
    return;
  }
  const hh_mm_ss<microseconds> clock{micros - day};
  appendDigits(out, year, 4);
  out += '-';
  appendDigits(out, static_cast<unsigned>(date.month()), 2);
  out += '-';
  appendDigits(out, static_cast<unsigned>(date.day()), 2);
  out += 'T';
  appendDigits(out, clock.hours().count(), 2);
  out += ':';
  appendDigits(out, clock.minutes().count(), 2);
  out += ':';
  appendDigits(out, clock.seconds().count(), 2);
  out += '.';
  const long long sub = clock.subseconds().count();
  appendDigits(out, sub / 1000, 3);
  if (sub % 1000 != 0) appendDigits(out, sub % 1000, 3);
}

std::string utcIso8601Text(std::chrono::system_clock::time_point time) {
  return iso8601Text(time) + "Z";
}

}  // namespace meridale
