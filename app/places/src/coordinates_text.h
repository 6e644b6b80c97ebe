#pragma once

#include <string>

namespace meridale {

// "<latitude>, <longitude>", each in the shortest form that reads back as the same number.
std::string coordinatesText(double latitude, double longitude);

}  // namespace meridale
