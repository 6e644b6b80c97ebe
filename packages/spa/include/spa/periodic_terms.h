#pragma once

#include <array>
#include <span>

namespace meridale::spa {

// One row A·cos(B + C·jme) of an Earth periodic-term series.
struct PeriodicTerm {
  double a;
  double b;
  double c;
};

// Integer multipliers of X0 … X4 of one nutation row.
struct NutationMultipliers {
  int y[5];
};

// (a + b·jce)·sin and (c + d·jce)·cos of one nutation row.
struct NutationCoefficients {
  double a;
  double b;
  double c;
  double d;
};

// Heliocentric longitude L0 … L5, latitude B0 … B1, radius vector R0 … R4.
extern const std::array<std::span<const PeriodicTerm>, 6> kEarthLTerms;
extern const std::array<std::span<const PeriodicTerm>, 2> kEarthBTerms;
extern const std::array<std::span<const PeriodicTerm>, 5> kEarthRTerms;
// Row for row: the multipliers and the coefficients of the 63 nutation terms.
extern const std::span<const NutationMultipliers> kNutationMultipliers;
extern const std::span<const NutationCoefficients> kNutationTerms;

}  // namespace meridale::spa
