#pragma once

#include <vector>

#include "core/model/country.h"

namespace meridale {

// The built-in country table: 247 rows ordered by code (South Sudan right after Sudan), each
// with its zones ordered by their January offset, lowest first. Built on first read and kept for
// the process; every read returns the same list. A row's zones and names are views into the
// program's constant data, made on their first use. A reader may shorten a row's zone list in place
// (through Country::timezonesList), and later readers see that.
const std::vector<Country>& countries();

}  // namespace meridale
