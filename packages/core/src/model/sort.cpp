/*
 * Gives the sort keys and sort directions their text codes, in tables built on the first call and
 * kept from then on.
 */
#include "core/model/sort.h"

namespace meridale {

const EnumCodes<SortBy>& sortByCodes() {
  static const EnumCodes<SortBy> codes{{SortBy::custom, "custom"},
                                       {SortBy::name, "name"},
                                       {SortBy::locationName, "locationName"},
                                       {SortBy::timeFromMe, "timeFromMe"}};
  return codes;
}

const EnumCodes<SortOrder>& sortOrderCodes() {
  // Ascending is the one direction with a code.
  static const EnumCodes<SortOrder> codes{{SortOrder::ascending, "ascending"}};
  return codes;
}

}  // namespace meridale
