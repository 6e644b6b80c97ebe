#include <gtest/gtest.h>

#include <vector>

#include "dropdown/dropdown_layout.h"

namespace meridale {
namespace {

const std::vector<qreal> kTenRows(10, 36);

TEST(DropdownLayoutTest, PlacesTheMenuBelowItsButtonAndScrollsToTheSelection) {
  struct Case {
    const char* name;
    QRectF button;
    qreal available;
    int index;
    std::vector<qreal> rows;
    MenuLimits expected;
  };
  const Case cases[] = {
      {"ten rows under a button at the top", {0, 0, 100, 40}, 700, 0, kTenRows, {44, 0}},
      {"the tenth row selected", {0, 0, 100, 40}, 700, 9, kTenRows, {44, 8}},
      {"pushed up by the bottom edge", {0, 610, 100, 40}, 700, 0, {146, 146}, {400, 0}},
      {"a button reaching below the area", {0, 690, 100, 40}, 700, 0, {100}, {592, 0}},
      {"a list that fits never scrolls", {0, 0, 100, 40}, 700, 3, {36, 36, 36, 36}, {44, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(getMenuLimits(c.button, c.available, c.index, c.rows), c.expected) << c.name;
  }
  // The search field counts: six rows under a button at 640 of 700 end at the bottom edge,
  // and the last of 100 rows is scrolled fully into the 320 the field leaves of the list.
  DropdownGeometry withField;
  withField.fieldHeight = 40;
  EXPECT_EQ(getMenuLimits({0, 640, 100, 40}, 700, 0, std::vector<qreal>(6, 36), withField),
            (MenuLimits{700 - 40 - 8 - 6 * 36, 0}));
  EXPECT_EQ(getMenuLimits({0, 0, 100, 40}, 700, 99, std::vector<qreal>(100, 36), withField),
            (MenuLimits{44, 3608 - 320}));
  // 4 + 9 × 36 = 328 before the tenth row; 328 − 180 + 18 = 166, held to 368 − 360 = 8.
  EXPECT_EQ(getItemOffset(9, 4, kTenRows), 328);
  EXPECT_EQ(getItemOffset(0, 4, kTenRows), 4);
  EXPECT_EQ(getItemOffset(3, 4, {}), 4);
}

TEST(DropdownLayoutTest, AlignsTheMenuByDirectionInsideTheArea) {
  struct Case {
    const char* name;
    QRectF button;
    DropdownDirection direction;
    Qt::LayoutDirection text;
    qreal available;
    QRectF expected;
  };
  const Case cases[] = {
      {"left edges",
       {100, 0, 100, 40},
       DropdownDirection::left,
       Qt::LeftToRight,
       700,
       {100, 44, 280, 360}},
      {"right edge at 200 holds at 0",
       {100, 0, 100, 40},
       DropdownDirection::right,
       Qt::LeftToRight,
       700,
       {0, 44, 280, 360}},
      {"text direction, right to left",
       {500, 0, 100, 40},
       DropdownDirection::textDirection,
       Qt::RightToLeft,
       700,
       {320, 44, 280, 360}},
      {"text direction, left to right",
       {700, 0, 100, 40},
       DropdownDirection::textDirection,
       Qt::LeftToRight,
       700,
       {520, 44, 280, 360}},
      {"no room for two rows: no height",
       {100, 0, 100, 40},
       DropdownDirection::left,
       Qt::LeftToRight,
       60,
       {100, 44, 280, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(menuRouteLayout(c.button, 800, c.available, 0, kTenRows, c.direction, c.text),
              c.expected)
        << c.name;
  }
}

TEST(DropdownLayoutTest, RowsFadeInOneAfterAnotherAndTheLastEndsWithTheOpening) {
  const qreal unit = 0.5 / 101.5;
  const auto [start, end] = rowFadeInterval(0, 100);
  EXPECT_DOUBLE_EQ(start, 0.5 + unit);
  EXPECT_DOUBLE_EQ(end, 0.5 + 2.5 * unit);
  EXPECT_DOUBLE_EQ(rowFadeInterval(99, 100).second, 1);
  EXPECT_NEAR(rowFadeInterval(99, 100).first, 0.993, 0.001);
  EXPECT_EQ(rowOpacity(0.5, 57, 100), 0);
  EXPECT_EQ(rowOpacity(1, 57, 100), 1);

  // The menu has faded in by a quarter of the opening and out by the first quarter of the close;
  // the background grows in the second quarter and keeps its size while closing.
  EXPECT_EQ(menuFadeOpacity(0.25, true), 1);
  EXPECT_EQ(menuFadeOpacity(0.75, false), 0);
  EXPECT_EQ(menuResize(0.25, true), 0);
  EXPECT_EQ(menuResize(0.5, true), 1);
  EXPECT_EQ(menuResize(0.01, false), 1);
  EXPECT_EQ(menuBackgroundBottom(200, 0), 36);
  EXPECT_EQ(menuBackgroundBottom(20, 0), 20);
  EXPECT_EQ(menuBackgroundBottom(200, 0.5), 118);
}

}  // namespace
}  // namespace meridale
