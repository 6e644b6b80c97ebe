#pragma once

#include <array>

#include <records/json.h>

namespace meridale {

// The sort key of the board; custom is the user's own order.
enum class SortBy { custom, name, locationName, timeFromMe };
enum class SortOrder { ascending };

// The choices, in the order offered.
inline constexpr std::array<SortBy, 4> kSortByValues = {SortBy::custom, SortBy::name,
                                                        SortBy::locationName, SortBy::timeFromMe};
inline constexpr std::array<SortOrder, 1> kSortOrderValues = {SortOrder::ascending};

// Codes are the member names.
const EnumCodes<SortBy>& sortByCodes();
const EnumCodes<SortOrder>& sortOrderCodes();

}  // namespace meridale
