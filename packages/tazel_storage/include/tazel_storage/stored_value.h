#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace meridale {

// The only kinds that reach the preferences store natively; everything else is converted to
// text or an integer first.
using StoredValue = std::variant<std::string, std::int64_t, double, bool>;

// Text form of a stored value, as a reader that wants text sees it.
std::string storedValueText(const StoredValue& value);

}  // namespace meridale
