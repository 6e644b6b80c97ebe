#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>

#include "records/json.h"
#include "records/value.h"

namespace meridale {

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
  static AbbrUTCOffset fromJson(const Json& json);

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
