/*
 * Samples the named easing curves against fixed reference values and compares curves that were
 * built in different ways. A table row pairs a curve with its samples, and one loop checks those
 * samples and then the exact end points.
 */
#include "tazel_effects/curve.h"

#include <gtest/gtest.h>

#include <vector>

namespace meridale {
namespace {

struct CurveCase {
  const Curve* curve;
  std::vector<std::pair<double, double>> samples;  // t, expected value
};

// Reference values of the same control points from an independent cubic-Bézier solver.
TEST(CurveTest, NamedCurvesMatchTheirCubicBeziers) {
  const std::vector<CurveCase> cases = {
      {&Curve::easeInOut(), {{0.1, 0.019722}, {0.25, 0.129162}, {0.5, 0.5}, {0.9, 0.980278}}},
      {&Curve::easeOutBack(),
       {{0.1, 0.448261}, {0.5, 1.067553}, {0.75, 1.075875}, {0.9, 1.036928}}},
      {&Curve::easeOutQuart(),
       {{0.1, 0.388166}, {0.25, 0.698243}, {0.5, 0.914569}, {0.9, 0.998069}}},
      {&Curve::easeInOutQuart(),
       {{0.1, 0.006445}, {0.5, 0.595971}, {0.75, 0.956282}, {0.9, 0.994468}}},
      {&Curve::linear(), {{0.1, 0.1}, {0.5, 0.5}, {0.75, 0.75}}},
  };
  for (const auto& c : cases) {
    for (const auto& [t, expected] : c.samples) {
      EXPECT_NEAR(c.curve->transform(t), expected, 2e-6) << c.curve->name() << " at " << t;
    }
    // The ends are compared exactly, without a tolerance. An input of 1.5 must also give 1, even
    // for easeOutBack, which rises above 1 inside the range.
    EXPECT_EQ(c.curve->transform(0.0), 0.0) << c.curve->name();
    EXPECT_EQ(c.curve->transform(1.0), 1.0) << c.curve->name();
    EXPECT_EQ(c.curve->transform(1.5), 1.0) << c.curve->name();
  }
}

TEST(CurveTest, CurvesCompareByTheirDefinition) {
  EXPECT_EQ(Curve::easeInOut(), Curve::cubic(0.42, 0, 0.58, 1));
  EXPECT_FALSE(Curve::easeInOut() == Curve::easeOutBack());
  // Both describe the straight line y = t, yet they differ: equality goes by how a curve was
  // defined, not by its shape.
  EXPECT_FALSE(Curve::linear() == Curve::cubic(0, 0, 1, 1));
  // An x of 1.2 lies outside 0 to 1 and is refused when the curve is built.
  EXPECT_THROW(Curve::cubic(1.2, 0, 0.5, 1), std::invalid_argument);
}

}  // namespace
}  // namespace meridale
