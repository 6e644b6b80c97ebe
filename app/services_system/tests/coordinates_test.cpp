#include "services_system/coordinates.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace meridale {
namespace {

using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pointwise;

struct Case {
  const char16_t* text;
  std::vector<double> expected;
};

class ExtractCoordinates : public ::testing::TestWithParam<Case> {};

TEST_P(ExtractCoordinates, ReadsNumbersWithHemispheres) {
  const auto& [text, expected] = GetParam();
  const auto got = extractCoordinates(QString::fromUtf16(text));
  EXPECT_THAT(got, Pointwise(DoubleNear(1e-4), expected)) << QString::fromUtf16(text).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExtractCoordinates,
    ::testing::Values(
        Case{u"51.5074° N, 0.1278° W", {51.5074, -0.1278}}, Case{u"33.9 S 18.4 E", {-33.9, 18.4}},
        Case{u"10, 10", {10, 10}}, Case{u"15 S 5 W", {-15, -5}},
        Case{u"-33.8688, 151.2093", {-33.8688, 151.2093}}, Case{u"40.7", {}},
        Case{u"no digits here", {}}, Case{u"-", {}}, Case{u"- , -", {}},
        Case{u"1, 2, 3", {1, 2, 3}},
        // Spaces join digit groups into one number.
        Case{u"40 26 46", {}}, Case{u"33.9 18.4", {}},
        // Only the text between and after the numbers is read.
        Case{u"S 33.9, 18.4", {33.9, 18.4}}, Case{u"1.2.3, 4", {1.23, 4}},
        // Degrees, minutes and seconds are converted.
        Case{u"40°26′46″ N, 79°58′56″ W", {40.446111, -79.982222}},
        Case{u"40°26'46\" S, 79°58'56'' E", {-40.446111, 79.982222}},
        Case{u"40° 26′ 46″, 10°30′", {40.446111, 10.5}}, Case{u"-40°30′, 10∘15′", {-40.5, 10.25}},
        // Minutes past 59 are no angle: only one number is left.
        Case{u"40°75′, 10", {}},
        // A west letter after three numbers leaves the longitude unknown.
        Case{u"1, 2, 3 W", {}},
        // A hemisphere letter wins over a typed sign.
        Case{u"41.88, -87.62 W", {41.88, -87.62}}, Case{u"-33.9 S, 18.4", {-33.9, 18.4}},
        Case{u"33.9 south, 18.4 west", {-33.9, -18.4}}));

TEST(ExtractCoordinatesDms, ConvertsMinutesAndSecondsToDegrees) {
  const auto got = extractCoordinates(u"40°26′46″, 0"_qs);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_NEAR(got[0], 40 + 26.0 / 60 + 46.0 / 3600, 1e-12);
}

}  // namespace
}  // namespace meridale
