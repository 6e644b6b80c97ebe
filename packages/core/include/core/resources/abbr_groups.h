#pragma once

#include <memory>
#include <vector>

#include "core/location/abbr_group_model.h"

namespace meridale {

// The 22 built-in daylight-time groups, "ET" first and "PYT/PYST" last. Built on first read
// and kept unchanged for the process; the groups carry no coordinates.
const std::vector<std::shared_ptr<const AbbrGroupModel>>& abbrGroups();

}  // namespace meridale
