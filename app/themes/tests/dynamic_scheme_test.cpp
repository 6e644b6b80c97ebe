/*
 * Checks the colour scheme generator against a stored JSON table and the Hct conversion against
 * known colours. A table entry holds a seed, a brightness, a contrast and the expected colour of
 * each role by name; the test builds one scheme per entry and compares colours as hex text, so a
 * failure prints them readably.
 */
#include "themes/dynamic_scheme.h"

#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace meridale::material {
namespace {

// Throws when the text does not start with a hex number, which fails the test.
Argb parseArgb(const std::string& hex) {
  return static_cast<Argb>(std::stoul(hex, nullptr, 16));
}

std::string hexOf(Argb argb) {
  // Eight digits and the terminating zero. The digits are upper case, and so must be those in the
  // table, since the comparison is textual.
  char text[9];
  std::snprintf(text, sizeof text, "%08X", argb);
  return text;
}

// Every role of every scheme in the reference table, written by tools/material_colors.
TEST(NeutralSchemeTest, MatchesTheReferenceTableRoleForRole) {
  std::ifstream file(MERIDALE_THEMES_TEST_DATA "/neutral_schemes.json");
  ASSERT_TRUE(file) << "reference table missing";
  const auto table = nlohmann::json::parse(file);
  ASSERT_FALSE(table["cases"].empty());
  for (const auto& entry : table["cases"]) {
    const Argb seed = parseArgb(entry["seed"].get<std::string>());
    const bool dark = entry["dark"].get<bool>();
    const double contrast = entry["contrast"].get<double>();
    const NeutralScheme scheme(seed, dark, contrast);
    // The loop sees only the roles an entry lists, so a role left out would go unnoticed without
    // this count.
    std::size_t compared = 0;
    for (const auto& [name, value] : entry["roles"].items()) {
      const auto role = schemeRoleFromName(name);
      ASSERT_TRUE(role.has_value()) << name;
      EXPECT_EQ(hexOf(scheme.color(*role)), value.get<std::string>())
          << name << " of seed " << hexOf(seed) << (dark ? " dark" : " light") << " contrast "
          << contrast;
      ++compared;
    }
    EXPECT_EQ(compared, kSchemeRoleCount) << "the table lacks roles for seed " << hexOf(seed);
  }
}

TEST(HctTest, RoundTripsAnSrgbColourAndGamutMapsAWish) {
  const Hct orange = Hct::fromInt(0xFFFF9544);
  EXPECT_EQ(Hct::from(orange.hue(), orange.chroma(), orange.tone()).toInt(), 0xFFFF9544u);
  // Far more chroma than sRGB holds at this tone: the tone stays, the chroma gives way.
  const Hct wish = Hct::from(120.0, 200.0, 50.0);
  EXPECT_NEAR(wish.tone(), 50.0, 0.5);
  EXPECT_LT(wish.chroma(), 200.0);
  // With no chroma the hue has no effect, and the ends of the tone scale are pure white and black.
  EXPECT_EQ(Hct::from(0, 0, 100).toInt(), 0xFFFFFFFFu);
  EXPECT_EQ(Hct::from(0, 0, 0).toInt(), 0xFF000000u);
}

}  // namespace
}  // namespace meridale::material
