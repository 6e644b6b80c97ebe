#pragma once

#include <string>
#include <vector>

#include "core/model/abbr_utc_offset.h"
#include "records/ordered_map.h"

namespace meridale {

// Abbreviation (upper case) → the named offsets it can stand for, in the table's own order.
using AbbrUTCOffsetTable = OrderedMap<std::string, std::vector<AbbrUTCOffsetPtr>>;

// The built-in abbreviation table, built on first read and kept for the process.
const AbbrUTCOffsetTable& abbrUtcOffsets();

// The one GMT entry; the table's "GMT" list holds this very object.
const AbbrUTCOffsetPtr& gmtOffsetFromUTC();

}  // namespace meridale
