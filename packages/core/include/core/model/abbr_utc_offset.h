#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

#include "records/json.h"
#include "records/value.h"

namespace meridale {

// Offsets of real places stay within ±14 h; ±18 h is the widest any zone rule allows. Stored
// offsets outside it are refused when read, before any arithmetic on them can overflow.
inline constexpr std::int64_t kMaxOffsetMinutes = 18 * 60;

// `key` of `reader` as an offset in minutes, failing under `key` beyond ±18 h.
std::int64_t readOffsetMinutes(const JsonReader& reader, std::string_view key);

// A named fixed offset from UTC: an entry of the abbreviation table, a result of the
// abbreviation search and the payload of a fixed-offset location.
class AbbrUTCOffset : public ValueEquality<AbbrUTCOffset> {
 public:
  AbbrUTCOffset(std::string abbr, std::string name, std::string utcOffset,
                std::int64_t offsetMinutes);

  const std::string& abbr() const { return abbr_; }
  const std::string& name() const { return name_; }
  // Display label of the offset, such as "UTC+05:30".
  const std::string& utcOffset() const { return utcOffset_; }
  std::int64_t offsetMinutes() const { return offsetMinutes_; }
  // Follows from offsetMinutes; neither stored nor compared.
  std::chrono::minutes offset() const { return offset_; }

  auto props() const { return std::tie(abbr_, name_, utcOffset_, offsetMinutes_); }

  Json toJson() const;
  // Strict reader under the class name "AbbrUTCOffset".
  static AbbrUTCOffset fromJson(JsonView json);

 private:
  std::string abbr_;
  std::string name_;
  std::string utcOffset_;
  std::int64_t offsetMinutes_;
  std::chrono::minutes offset_;
};

// Table entries are shared, never copied: a key's list and the search hand out the same objects.
using AbbrUTCOffsetPtr = std::shared_ptr<const AbbrUTCOffset>;

}  // namespace meridale
