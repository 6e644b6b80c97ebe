/*
 * Tests how an entity gets its icon and colours. An explicit key wins; without one, a name that is
 * not blank draws a key from a random source; with neither, there is no key and the place icon is
 * shown. ScriptedRandom supplies known draws and counts them, while SeededRandom, seeded from the
 * name, must give the same key each time. The last two tests pin the colour table and the
 * contrasting text colours.
 */
#include "themes/entity_flavors.h"

#include <set>

#include <gtest/gtest.h>

namespace meridale {
namespace {

// Hands out the given numbers in turn and counts the draws.
class ScriptedRandom : public RandomSource {
 public:
  // Needs at least one value, since the draw index is taken modulo the size.
  explicit ScriptedRandom(std::vector<int> values) : values_(std::move(values)) {}
  int nextInt(int max) override {
    // The bound is recorded, not applied: a scripted value is handed out even when it is not below
    // max, so the cases must pick fitting ones.
    lastMax = max;
    ++draws;
    // `draws` is already incremented, hence the minus one. The list starts over at its end: {3}
    // gives 3 on each draw.
    return values_[static_cast<std::size_t>(draws - 1) % values_.size()];
  }
  int draws = 0;
  int lastMax = 0;

 private:
  std::vector<int> values_;
};

using Text = std::optional<std::string>;

// Each row holds a key, a name and the scripted draw, followed by the expected key, icon name and
// number of draws. Key and icon name may differ, as in face2 and face_2.
TEST(EntityFlavorsTest, EffectiveIconKeyAndIcon) {
  const struct {
    Text iconKey;
    Text name;
    int draw;
    Text effective;
    std::string_view icon;
    int draws;
  } cases[] = {
      // A key wins whatever the name and the random source.
      {"work", "Ada", 3, "work", "work", 0},
      {"work", std::nullopt, 3, "work", "work", 0},
      {"face2", "  ", 0, "face2", "face_2", 0},
      // No key and a blank name: none, drawn as place.
      {std::nullopt, std::nullopt, 3, std::nullopt, "place", 0},
      {std::nullopt, "", 3, std::nullopt, "place", 0},
      {std::nullopt, "   \t", 3, std::nullopt, "place", 0},
      // No key but a name: one draw below the table's length.
      {std::nullopt, "Ada", 0, "face1", "face", 1},
      {std::nullopt, "Ada", 6, "holiday", "beach_access", 1},
      {std::nullopt, "Ada", 13, "sports", "sports", 1},
      // A key written by another client that the table does not know.
      {"rocket", "Ada", 0, "rocket", "place", 0},
  };
  for (const auto& c : cases) {
    ScriptedRandom keyRandom({c.draw});
    EXPECT_EQ(getEffectiveIconKey(c.iconKey, c.name, keyRandom), c.effective)
        << c.iconKey.value_or("-") << "/" << c.name.value_or("-");
    EXPECT_EQ(keyRandom.draws, c.draws);
    if (c.draws > 0) {
      // The bound must be the table's length: draws 0 and 13 then reach its first and last rows.
      // Without a draw lastMax stays 0, hence the condition.
      EXPECT_EQ(keyRandom.lastMax, 14);
    }
    // getIcon resolves the key itself and so draws again when there is none; a fresh source keeps
    // it independent of the call above.
    ScriptedRandom iconRandom({c.draw});
    EXPECT_EQ(getIcon(c.iconKey, c.name, iconRandom).name, c.icon);
  }
}

TEST(EntityFlavorsTest, TheSameNameDrawsTheSameIconOnEveryRunAndMachine) {
  // FNV-1a test vectors: the hash is fixed, not the standard library's.
  EXPECT_EQ(stableNameHash(""), 0xcbf29ce484222325ull);
  // One byte is one round: XOR into the offset basis, then multiply by the FNV prime. The empty
  // text above has no round and leaves the basis itself.
  EXPECT_EQ(stableNameHash("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(stableNameHash("foobar"), 0x85944171f73967e8ull);

  // Pinned: a change here changes every keyless entity's icon for every user.
  auto ada = SeededRandom::forName("Ada Lovelace");
  auto tokyo = SeededRandom::forName("東京");
  // The dereference relies on a name that is not blank always yielding a key.
  const std::string adaKey = *getEffectiveIconKey(std::nullopt, "Ada Lovelace", ada);
  const std::string tokyoKey = *getEffectiveIconKey(std::nullopt, "東京", tokyo);
  EXPECT_EQ(adaKey, "birthday");
  EXPECT_EQ(tokyoKey, "face3");

  std::set<std::string> drawn;
  for (int i = 0; i < 500; ++i) {
    const std::string name = "entity " + std::to_string(i);
    // Two sources from one name, because a draw advances its source: the first draw of each must
    // agree.
    auto first = SeededRandom::forName(name);
    auto second = SeededRandom::forName(name);
    const auto key = getEffectiveIconKey(std::nullopt, name, first);
    ASSERT_TRUE(key && iconForKey(*key)) << name;
    EXPECT_EQ(key, getEffectiveIconKey(std::nullopt, name, second));
    drawn.insert(*key);
  }
  // 500 names over 14 keys are about 36 for each, so a key missing from the set points to a skewed
  // draw, not to chance.
  EXPECT_EQ(drawn.size(), entityIcons().size()) << "every key is reachable";
}

TEST(EntityFlavorsTest, ContrastingColorOfEveryMainShade) {
  const std::map<std::string_view, QColor> expected = {
      {"tomato", Qt::white},    {"tangerine", Qt::black}, {"banana", Qt::black},
      {"basil", Qt::white},     {"sage", Qt::black},      {"peacock", Qt::white},
      {"blueberry", Qt::white}, {"lavender", Qt::white},  {"grape", Qt::white},
      {"flamingo", Qt::white},  {"graphite", Qt::black},
  };
  // Equal sizes, together with at() throwing for an unknown key, make the two tables match name
  // for name.
  ASSERT_EQ(entityColors().size(), expected.size());
  for (const auto& color : entityColors()) {
    EXPECT_EQ(getContrastingColor(color.swatch.main()), expected.at(color.key)) << color.key;
  }
  EXPECT_EQ(getContrastingColor(std::nullopt), std::nullopt);
}

TEST(EntityFlavorsTest, ColorTableHoldsTheMaterialSwatches) {
  const auto* tomato = findEntityColor("tomato");
  ASSERT_NE(tomato, nullptr);
  EXPECT_EQ(tomato->swatch.main(), QColor::fromRgba(0xFFF44336));
  EXPECT_EQ(tomato->swatch.shade(50), QColor::fromRgba(0xFFFFEBEE));
  EXPECT_EQ(tomato->swatch.shade(900), QColor::fromRgba(0xFFB71C1C));
  // Listed in the order of entityColors(), so the loop pins that order too. The loop runs over the
  // colour table, so a colour added there needs its value here.
  const material::Argb mains[] = {0xFFF44336, 0xFFFF9800, 0xFFFFEB3B, 0xFF4CAF50,
                                  0xFF8BC34A, 0xFF009688, 0xFF2196F3, 0xFF9C27B0,
                                  0xFF673AB7, 0xFFE91E63, 0xFF9E9E9E};
  for (std::size_t i = 0; i < entityColors().size(); ++i) {
    EXPECT_EQ(entityColors()[i].swatch.main(), QColor::fromRgba(mains[i])) << entityColors()[i].key;
  }
  // An unknown name gives a null pointer, not a substitute colour.
  EXPECT_EQ(findEntityColor("mauve"), nullptr);
}

}  // namespace
}  // namespace meridale
