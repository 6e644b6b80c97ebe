/*
 * Turns the bytes of a compiled zone file into transition instants, the zone each one switches to,
 * and the closing rule text. A Reader walks the bytes once from front to back, so the blocks must
 * be taken in the order the format lays them out, even those whose content is dropped. Counts and
 * indexes are checked before they are used, and the first thing that does not fit ends the work
 * with an exception. A caller therefore gets a whole ZoneFile or none.
 */
#include "time/zone_file.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include <date/date.h>

namespace meridale::detail {

namespace {

// Transitions this far out are clamped: their milliseconds must not overflow.
const TimePoint kEarliest{date::sys_days{date::year{-30000} / 1 / 1}};
const TimePoint kLatest{date::sys_days{date::year{30000} / 1 / 1}};

[[noreturn]] void fail(const char* what) {
  throw std::invalid_argument(std::string("zone file: ") + what);
}

class Reader {
 public:
  explicit Reader(std::string_view data) : data_(data) {}

  std::string_view take(std::size_t n) {
    // Compares with what is left instead of adding n to pos_, which could wrap for a huge n. pos_
    // never passes the size, so the subtraction cannot go below zero.
    if (n > data_.size() - pos_) fail("truncated");
    const std::string_view part = data_.substr(pos_, n);
    pos_ += n;
    return part;
  }
  std::uint64_t number(std::size_t bytes) {
    std::uint64_t value = 0;
    // Big-endian: the bytes 01 02 give (1 << 8) | 2 = 258. Without the cast a byte of 0x80 or more
    // could be sign-extended over the bits gathered so far.
    for (char c : take(bytes)) value = (value << 8) | static_cast<unsigned char>(c);
    return value;
  }
  // Narrowing to 32 bits first makes the top bit the sign: FF FF FF FF reads as -1, not
  // 4294967295.
  std::int64_t signed32() { return static_cast<std::int32_t>(number(4)); }
  std::int64_t signed64() { return static_cast<std::int64_t>(number(8)); }
  std::string_view rest() const { return data_.substr(pos_); }

 private:
  std::string_view data_;
  std::size_t pos_ = 0;
};

struct Header {
  char version = 0;
  std::uint64_t isutcnt = 0, isstdcnt = 0, leapcnt = 0, timecnt = 0, typecnt = 0, charcnt = 0;

  static Header read(Reader& in) {
    if (in.take(4) != "TZif") fail("not a TZif file");
    Header header;
    header.version = in.take(1)[0];
    in.take(15);
    for (std::uint64_t* count : {&header.isutcnt, &header.isstdcnt, &header.leapcnt,
                                 &header.timecnt, &header.typecnt, &header.charcnt})
      *count = in.number(4);
    return header;
  }
  std::uint64_t dataSize(std::uint64_t timeSize) const {
    // With 8-byte times, 2 transitions, 2 types and 8 characters take 16 + 2 + 12 + 8 = 38 bytes.
    // The counts are 32-bit values, so the 64-bit sum cannot overflow.
    return timecnt * timeSize + timecnt + typecnt * 6 + charcnt + leapcnt * (timeSize + 4) +
           isstdcnt + isutcnt;
  }
};

}  // namespace

ZoneFile ZoneFile::read(std::string_view data) {
  Reader in(data);
  const Header first = Header::read(in);
  if (first.version < '2') fail("version 1 files are not supported");
  // The version 1 part repeats the data with 32-bit times; only the 64-bit part is read.
  in.take(first.dataSize(4));
  const Header header = Header::read(in);
  if (header.typecnt == 0 || header.charcnt == 0) fail("no local time types");
  if (header.leapcnt != 0) fail("leap seconds are not supported");
  // The counts come from the file: check them against its size before allocating for them.
  if (header.dataSize(8) > in.rest().size()) fail("truncated");

  std::vector<std::int64_t> times(header.timecnt);
  for (auto& t : times) t = in.signed64();
  std::vector<std::size_t> typeIndex(header.timecnt);
  for (auto& index : typeIndex) {
    index = static_cast<unsigned char>(in.take(1)[0]);
    if (index >= header.typecnt) fail("transition to an unknown type");
  }
  struct Type {
    std::int64_t offset;
    bool isDst;
    std::size_t abbreviation;
  };
  std::vector<Type> types(header.typecnt);
  for (auto& type : types) {
    type.offset = in.signed32();
    type.isDst = in.take(1)[0] != 0;
    type.abbreviation = static_cast<unsigned char>(in.take(1)[0]);
    if (type.abbreviation >= header.charcnt) fail("abbreviation out of range");
    if (type.offset <= -89999 || type.offset >= 89999) fail("offset out of range");
  }
  const std::string_view chars = in.take(header.charcnt);
  // Stepped over only to reach the closing rule line.
  in.take(header.isstdcnt + header.isutcnt);

  ZoneFile file;
  for (const Type& type : types) {
    // The index points into a run of zero-terminated names: 4 in "LMT\0EST\0" gives "EST".
    const std::string_view from = chars.substr(type.abbreviation);
    file.zones.push_back(TimeZone{std::chrono::seconds{type.offset}, type.isDst,
                                  std::string(from.substr(0, from.find('\0')))});
  }
  // Before the first transition the first type holds; a transition at the earliest instant
  // says so where the first standard zone would otherwise be taken.
  if (file.zones.front().isDst) {
    file.transitionAt.push_back(kEarliest);
    file.transitionZone.push_back(0);
  }
  for (std::size_t i = 0; i < times.size(); ++i) {
    // Checked on the raw times, since different ones may become equal once clamped.
    if (i > 0 && times[i] <= times[i - 1]) fail("transitions out of order");
    // Clamped as plain seconds first: converting an extreme 64-bit value to a TimePoint could
    // overflow before the outer clamp saw it.
    const std::int64_t limit =
        std::chrono::duration_cast<std::chrono::seconds>(kLatest.time_since_epoch()).count();
    const TimePoint at = std::clamp(
        TimePoint{std::chrono::seconds{std::clamp(times[i], -limit, limit)}}, kEarliest, kLatest);
    // Of the transitions clamped to the earliest instant only the last one counts.
    if (!file.transitionAt.empty() && file.transitionAt.back() == at) {
      file.transitionZone.back() = typeIndex[i];
      continue;
    }
    file.transitionAt.push_back(at);
    file.transitionZone.push_back(typeIndex[i]);
  }

  // Version 2+ files end with "\n<rule>\n".
  const std::string_view footer = in.rest();
  if (footer.size() < 2 || footer.front() != '\n' || footer.back() != '\n')
    fail("missing closing rule line");
  // "\nEST5\n" gives "EST5"; two bare newlines give an empty rule.
  file.rule = std::string(footer.substr(1, footer.size() - 2));
  return file;
}

}  // namespace meridale::detail
