/*
 * Checks how versions are parsed, ordered and refused. The order is tested with pairs of a smaller
 * and a greater version, run through one parameterised test; equality, the split into parts and
 * malformed input have tests of their own. Build numbers take part in the order here, which the
 * update checks rely on to tell two builds of one version apart.
 */
#include "updates/semantic_version.h"

#include <gtest/gtest.h>

#include <string>

namespace meridale {
namespace {

struct OrderCase {
  std::string smaller;
  std::string greater;
};

class SemanticVersionOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(SemanticVersionOrderTest, OrdersBothWays) {
  const SemanticVersion a = SemanticVersion::parse(GetParam().smaller);
  const SemanticVersion b = SemanticVersion::parse(GetParam().greater);
  // Both operators and inequality are checked, so a comparison that is right in one direction
  // alone fails.
  EXPECT_LT(a, b);
  EXPECT_GT(b, a);
  EXPECT_NE(a, b);
}

// The twenty-digit build numbers do not fit in 64 bits, so they must be compared without being
// converted to such an integer. The pair 1.0.0-1 and 1.0.0-2 shows that the pre-release decides
// before the build is looked at.
INSTANTIATE_TEST_SUITE_P(
    Rules, SemanticVersionOrderTest,
    ::testing::Values(
        OrderCase{"2.1.0", "2.1.1"}, OrderCase{"2.9.9", "2.10.0"}, OrderCase{"1.99.99", "2.0.0"},
        // A pre-release ranks below its release.
        OrderCase{"2.1.0-beta", "2.1.0"},
        // A missing identifier is smaller.
        OrderCase{"1.0.0-alpha", "1.0.0-alpha.1"},
        // A number is smaller than a word.
        OrderCase{"1.0.0-alpha.1", "1.0.0-alpha.beta"}, OrderCase{"1.0.0-1", "1.0.0-a"},
        // Numbers by value, words by character code.
        OrderCase{"1.0.0-beta.2", "1.0.0-beta.11"}, OrderCase{"1.0.0-Beta", "1.0.0-alpha"},
        OrderCase{"1.0.0-rc.1", "1.0.0"},
        // Build identifiers rank above none and compare by the same rules.
        OrderCase{"2.1.0", "2.1.0+1"}, OrderCase{"2.1.0+73", "2.1.0+80"},
        OrderCase{"2.1.0+9", "2.1.0+10"}, OrderCase{"2.1.0+73", "2.1.0+73.1"},
        OrderCase{"2.1.0+73", "2.1.0+a"}, OrderCase{"1.0.0-1+99999999999999999999", "1.0.0-2"},
        OrderCase{"1.0.0+99999999999999999998", "1.0.0+99999999999999999999"}));

TEST(SemanticVersionTest, EqualVersionsAreEqual) {
  EXPECT_EQ(SemanticVersion::parse("2.1.0+73"), SemanticVersion::parse("2.1.0+73"));
  // Numeric identifiers compare by value, so a leading zero makes no difference.
  EXPECT_EQ(SemanticVersion::parse("1.0.0-beta.01"), SemanticVersion::parse("1.0.0-beta.1"));
}

TEST(SemanticVersionTest, ReadsAllParts) {
  const SemanticVersion version = SemanticVersion::parse("12.0.3-rc.1+73.x-y");
  EXPECT_EQ(version.major, 12u);
  EXPECT_EQ(version.minor, 0u);
  EXPECT_EQ(version.patch, 3u);
  EXPECT_EQ(version.preRelease, (std::vector<std::string>{"rc", "1"}));
  // Identifiers are split at dots and kept as text; a hyphen after the "+" belongs to the
  // identifier.
  EXPECT_EQ(version.build, (std::vector<std::string>{"73", "x-y"}));
  EXPECT_EQ(version.toString(), "12.0.3-rc.1+73.x-y");
}

// An empty identifier, a missing or a fourth number, and a leading space are each refused. Twenty
// digits are too large for the major version, though they are accepted in a build identifier.
TEST(SemanticVersionTest, RefusesWhatIsNotASemanticVersion) {
  for (const char* text :
       {"2.1", "2", "", "2.1.0.4", "v2.1.0", "2.1.x", "2.1.0-", "2.1.0+", "2.1.0-a..b", "2.1.0+a_b",
        " 2.1.0", "2.1.-1", "99999999999999999999.0.0"}) {
    EXPECT_THROW(SemanticVersion::parse(text), VersionFormatError) << text;
  }
}

}  // namespace
}  // namespace meridale
