#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace meridale {

// The only kinds that reach the preferences store natively; everything else is converted to
// text or an integer first.
using StoredValue = std::variant<std::string, std::int64_t, double, bool>;

// A stored value as a bulk read hands it over: a text still lies in the store's own buffer, so
// the view is valid only while it is visited.
using StoredValueView = std::variant<std::string_view, std::int64_t, double, bool>;

// Text form of a stored value, as a reader that wants text sees it.
std::string storedValueText(const StoredValue& value);
std::string storedValueText(const StoredValueView& value);

StoredValueView viewOf(const StoredValue& value);
StoredValue ownedValue(const StoredValueView& value);

}  // namespace meridale
