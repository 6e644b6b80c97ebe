#pragma once

#include <QString>

#include <vector>

namespace meridale {

// The numbers read from typed text, with the hemisphere letters applied: "51.5074° N, 0.1278° W"
// gives [51.5074, -0.1278]. Degrees, minutes and seconds ("40°26′46″") are converted to degrees.
// Empty when fewer than two numbers are found, or when a west letter follows more than two numbers
// (which one is the longitude cannot be told).
std::vector<double> extractCoordinates(const QString& text);

}  // namespace meridale
