/*
 * Reads a POSIX TZ rule and works out from it which zone holds at an instant and for how long.
 * parse() eats the text from the left: each helper strips what it has read from the shared
 * string_view, so the calls must follow the order of the grammar. DateRule::in() gives the local
 * time of one change in a given year. periodAt() converts the changes of the years around the
 * instant to UTC, sorts them and takes the two that enclose it.
 */
#include "time/posix_zone_rule.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace meridale::detail {

using std::chrono::seconds;

namespace {

bool isDigit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Stops after maxDigits and leaves the rest in the text: "123" with a limit of 2 gives 12 and
// leaves "3". With no digit in front it returns nothing and leaves the text alone.
std::optional<int> parseNumber(std::string_view& text, int maxDigits) {
  int value = 0;
  int digits = 0;
  while (!text.empty() && isDigit(text.front()) && digits < maxDigits) {
    value = value * 10 + (text.front() - '0');
    text.remove_prefix(1);
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  return value;
}

// "<+0530>" or "EST".
std::optional<std::string> parseName(std::string_view& text) {
  // The angle brackets allow digits and signs in a name, which would otherwise run into the offset
  // after it.
  if (!text.empty() && text.front() == '<') {
    const auto close = text.find('>');
    if (close == std::string_view::npos) return std::nullopt;
    std::string name(text.substr(1, close - 1));
    text.remove_prefix(close + 1);
    return name;
  }
  std::size_t length = 0;
  while (length < text.size() && std::isalpha(static_cast<unsigned char>(text[length]))) ++length;
  if (length < 3) return std::nullopt;
  std::string name(text.substr(0, length));
  text.remove_prefix(length);
  return name;
}

// [+|-]hh[:mm[:ss]], hours up to 167 as extended rule times allow.
std::optional<seconds> parseHms(std::string_view& text) {
  // The sign covers the whole value and not just the hours: "-3:30" is -(10800 + 1800) = -12600
  // seconds.
  int sign = 1;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    if (text.front() == '-') sign = -1;
    text.remove_prefix(1);
  }
  const auto h = parseNumber(text, 3);
  if (!h) return std::nullopt;
  int total = *h * 3600;
  // The first pass reads minutes, the second seconds. A colon without a number after it fails the
  // whole value.
  for (int factor : {60, 1}) {
    if (text.empty() || text.front() != ':') break;
    text.remove_prefix(1);
    const auto part = parseNumber(text, 2);
    if (!part) return std::nullopt;
    total += *part * factor;
  }
  return seconds{sign * total};
}

}  // namespace

std::optional<PosixZoneRule::DateRule> PosixZoneRule::parseDateRule(std::string_view& text) {
  DateRule rule;
  if (!text.empty() && text.front() == 'M') {
    text.remove_prefix(1);
    const auto month = parseNumber(text, 2);
    if (!month || text.empty() || text.front() != '.') return std::nullopt;
    text.remove_prefix(1);
    const auto week = parseNumber(text, 1);
    if (!week || text.empty() || text.front() != '.') return std::nullopt;
    text.remove_prefix(1);
    const auto weekday = parseNumber(text, 1);
    if (!weekday || *month < 1 || *month > 12 || *week < 1 || *week > 5 || *weekday > 6)
      return std::nullopt;
    rule.kind = DateRule::Kind::monthWeekDay;
    rule.month = *month;
    rule.week = *week;
    rule.weekday = *weekday;
  } else if (!text.empty() && text.front() == 'J') {
    text.remove_prefix(1);
    const auto day = parseNumber(text, 3);
    if (!day || *day < 1 || *day > 365) return std::nullopt;
    rule.kind = DateRule::Kind::julianNoLeap;
    rule.day = *day;
  } else {
    // This form counts from 0, unlike the J form, which starts at 1.
    const auto day = parseNumber(text, 3);
    if (!day || *day > 365) return std::nullopt;
    rule.kind = DateRule::Kind::dayOfYear;
    rule.day = *day;
  }
  // Without a "/time" part the rule keeps its default of 7200 seconds, which is 02:00.
  if (!text.empty() && text.front() == '/') {
    text.remove_prefix(1);
    const auto time = parseHms(text);
    if (!time) return std::nullopt;
    rule.time = *time;
  }
  return rule;
}

date::local_seconds PosixZoneRule::DateRule::in(int year) const {
  const date::year y{year};
  date::local_days day;
  switch (kind) {
    case Kind::monthWeekDay: {
      const date::month m{static_cast<unsigned>(month)};
      const date::weekday wd{static_cast<unsigned>(weekday)};
      // M3.2.0 in 2024 is the second Sunday of March, the 10th. Week 5 has to go through "last",
      // because a month may have only four of that weekday.
      day = week == 5 ? date::local_days{y / m / wd[date::last]}
                      : date::local_days{y / m / wd[static_cast<unsigned>(week)]};
      break;
    }
    case Kind::julianNoLeap:
      // Day 1..365; February 29 is never counted.
      day = date::local_days{y / 1 / 1} + date::days{this->day - 1};
      // Day 60 always means March 1. In a leap year January 1 plus 59 days is February 29, so one
      // more day is needed.
      if (y.is_leap() && this->day >= 60) day += date::days{1};
      break;
    case Kind::dayOfYear:
      // February 29 does count here: day 59 is that date in a leap year and March 1 in others. Day
      // 365 of a common year is the next January 1.
      day = date::local_days{y / 1 / 1} + date::days{this->day};
      break;
  }
  return day + time;
}

std::optional<PosixZoneRule> PosixZoneRule::parse(std::string_view text) {
  PosixZoneRule rule;
  auto standardName = parseName(text);
  auto standardOffset = parseHms(text);
  if (!standardName || !standardOffset) return std::nullopt;
  // POSIX counts hours west of Greenwich.
  rule.standard_ = TimeZone{-*standardOffset, false, std::move(*standardName)};
  // A name and an offset alone, such as "UTC0", are a complete rule without daylight time.
  if (text.empty()) return rule;

  auto daylightName = parseName(text);
  if (!daylightName) return std::nullopt;
  // Daylight time is one hour ahead unless the text gives an offset: "EST5EDT" has -18000 for
  // standard and -14400 for daylight.
  seconds daylightOffset = rule.standard_.offset + std::chrono::hours{1};
  if (!text.empty() && text.front() != ',') {
    const auto offset = parseHms(text);
    if (!offset) return std::nullopt;
    daylightOffset = -*offset;
  }
  rule.daylight_ = TimeZone{daylightOffset, true, std::move(*daylightName)};
  // Once daylight time is named, both change dates are required.
  if (text.empty() || text.front() != ',') return std::nullopt;
  text.remove_prefix(1);
  const auto start = parseDateRule(text);
  if (!start || text.empty() || text.front() != ',') return std::nullopt;
  text.remove_prefix(1);
  const auto end = parseDateRule(text);
  // Text left over after the second date rejects the whole rule.
  if (!end || !text.empty()) return std::nullopt;
  rule.start_ = *start;
  rule.end_ = *end;
  return rule;
}

TimeZoneLocation::Period PosixZoneRule::periodAt(date::sys_seconds instant) const {
  if (!daylight_) return {date::sys_seconds::min(), date::sys_seconds::max(), standard_};

  const int year = static_cast<int>(date::year_month_day{date::floor<date::days>(instant)}.year());
  struct Change {
    date::sys_seconds at;
    bool toDaylight;
  };
  // Room for two changes in each of five years, the most that the wider pass below adds.
  std::array<Change, 10> changes{};
  std::size_t n = 0;
  // For "EST5EDT" a start at 02:00 is 02:00 + 5 h = 07:00 UTC, and an end at 02:00 is 02:00 + 4 h
  // = 06:00 UTC.
  const auto addYear = [&](int y) {
    // Start times are read on the standard clock, end times on the daylight clock.
    changes[n++] = {date::sys_seconds{start_.in(y).time_since_epoch() - standard_.offset}, true};
    changes[n++] = {date::sys_seconds{end_.in(y).time_since_epoch() - daylight_->offset}, false};
  };
  // Changes at the same time in a fixed order, so that both readings below agree on them.
  const auto byTime = [](const Change& a, const Change& b) {
    // On equal times false sorts before true, so the change to daylight comes last and is the one
    // in effect.
    return a.at != b.at ? a.at < b.at : a.toDaylight < b.toDaylight;
  };
  // Finds the first change strictly after the instant, so a change at the instant itself has
  // already taken effect.
  const auto around = [&] {
    std::sort(changes.begin(), changes.begin() + static_cast<std::ptrdiff_t>(n), byTime);
    return std::upper_bound(
        changes.begin(), changes.begin() + static_cast<std::ptrdiff_t>(n), instant,
        [](date::sys_seconds t, const Change& change) { return t < change.at; });
  };
  for (int y = year - 1; y <= year + 1; ++y) addYear(y);
  auto next = around();
  // Rule times and offsets reach up to 167 hours either way, so a year's changes can lie up to a
  // fortnight outside it. The years either side nearly always hold a change before the instant
  // and one after it that no change two years away comes between; two years either side always
  // hold both.
  constexpr date::days kReach{16};
  // For an instant in 2040 these are January 17, 2039 and December 16, 2041. Beyond them, a change
  // from a year not yet added could lie nearer.
  const date::sys_seconds earliest{date::sys_days{date::year{year - 1} / 1 / 1} + kReach};
  const date::sys_seconds latest{date::sys_days{date::year{year + 2} / 1 / 1} - kReach};
  // The two iterator tests must come first, as next - 1 and next are read only if both exist.
  if (next == changes.begin() || next == changes.begin() + static_cast<std::ptrdiff_t>(n) ||
      (next - 1)->at < earliest || next->at > latest) {
    // Starts the list again: five years appended to the six changes already there would overrun
    // the array.
    n = 0;
    for (int y = year - 2; y <= year + 2; ++y) addYear(y);
    next = around();
  }
  const Change& last = *(next - 1);
  return {last.at, next->at, last.toDaylight ? *daylight_ : standard_};
}

}  // namespace meridale::detail
