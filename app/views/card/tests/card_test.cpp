/*
 * Checks the numbers and texts behind an entity card without drawing one: layout and fonts, the
 * difference chip, titles, clock texts, picker fields, avatars, and the time shared between cards.
 * Many tests run a table of rows through one function. The time tests go further: a FakeClock
 * fixes now, a TimeControlsStore holds the one pinned instant, pinSliderFraction or pinPickedTime
 * writes it, and cardMoment or customDateTime reads it back. Each of those tests makes its own
 * store and clock, so no pin passes from one test to the next.
 */
#include <chrono>
#include <cmath>
#include <optional>
#include <string>

#include <QSet>

#include <gtest/gtest.h>

#include <core/model/entity.h>
#include <core/time/world_map.h>
#include <records_testing/fake_clock.h>
#include <themes/entity_flavors.h>
#include <utils/app_date_format.h>
#include <utils/app_number_format.h>

#include "card/avatar_look.h"
#include "card/card_header_texts.h"
#include "card/card_metrics.h"
#include "card/clock_texts.h"
#include "card/entity_card_logic.h"
#include "card/picker_input.h"
#include "views/sunlight_slider_control.h"
#include "views/sunlight_slider_geometry.h"

namespace meridale {
namespace {

using namespace std::chrono_literals;

// 2025-01-15 12:00 UTC: winter in London, New York and Paris; 21:00 in Tokyo.
constexpr TimePoint kWinter{1736942400000ms};

// Name, colour and icon default to JSON null, so a row spells out only what it is about. No
// coordinates are given here; the test that needs the sun's times builds its entity itself.
Entity entity(const std::string& id, const Json& location, Json name = nullptr,
              Json colorKey = nullptr, Json iconKey = nullptr) {
  return Entity::fromJson(Json{{"id", id},
                               {"owner", "u"},
                               {"roles", {{"u", "owner"}}},
                               {"name", name},
                               {"colorKey", colorKey},
                               {"iconKey", iconKey},
                               {"userLocation", location}});
}

Json zone(const std::string& name) {
  return Json{{"type", "timezone"}, {"timezone", name}};
}

// Only the year needs a type: it fixes the order, so the plain numbers after it are read as month,
// then day.
TimePoint utcAt(int y, int mo, int d, int h, int mi = 0) {
  return TimePoint{
      (date::sys_days{date::year{y} / mo / d} + std::chrono::hours{h} + std::chrono::minutes{mi})
          .time_since_epoch()};
}

// Unlike zone(), this location has a name besides its time zone, so a card has two things to say
// about where it is.
Json place(const std::string& name, const std::string& zoneName) {
  return Json{{"type", "geoname"},
              {"geoname_id", 1},
              {"name", name},
              {"country_code", "XX"},
              {"timezone", zoneName}};
}

TEST(CardLayoutTest, TheSliderBoxDecidesTheCardsHeight) {
  struct Case {
    const char* what;
    double height, sliderHeight, top, bottom, v;
    CardLayout expected;
  };
  // In the rows, the third number plus the second plus the bottom padding makes the card's height:
  // 50 + 76 + 16 = 142. The second is the first less both paddings: 100 − 8 − 16 = 76. A density
  // of -2 takes the home row's slider from 65 to 57.
  const Case cases[] = {
      // The card is height + 6 v − top wave padding tall.
      {"home row", 110, 65, 0, 8, 0, {65, 57, 45, 110}},
      {"home row, compact", 110, 65, 0, 8, -2, {57, 49, 41, 98}},
      {"passport", 130, 70, 0, 8, 0, {70, 62, 60, 130}},
      {"add page preview", 150, 100, 8, 16, 0, {100, 76, 50, 142}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cardLayout(c.height, c.sliderHeight, c.top, c.bottom, c.v), c.expected) << c.what;
  }
}

TEST(HeaderMetricsTest, DensityScalesFontsWithinTheirBounds) {
  const HeaderMetrics compact = headerMetrics({-2, -2}, 10);
  EXPECT_EQ(compact.titleSize, 16);
  EXPECT_EQ(compact.subtitleSize, 9);
  EXPECT_EQ(compact.avatarSize, 14);  // 12 would be below the floor
  EXPECT_EQ(compact.clockSize, 26);
  EXPECT_EQ(compact.suffixSize, 18);
  // This size comes out as a fraction, so it is compared within a thousandth; the other sizes here
  // land on whole numbers.
  EXPECT_NEAR(compact.chipTextSize, 9.667, 0.001);
  EXPECT_EQ(compact.dateSize, 11);
  EXPECT_EQ(compact.nameStart, 8);
  EXPECT_EQ(compact.nameTop, 10);
  EXPECT_EQ(compact.clockTop, 8);
  // Roomier densities never grow the fonts past their caps.
  const HeaderMetrics roomy = headerMetrics({4, 4}, 10);
  EXPECT_EQ(roomy.titleSize, 20);
  EXPECT_EQ(roomy.subtitleSize, 12);
  EXPECT_EQ(roomy.clockSize, 32);
  EXPECT_EQ(roomy.suffixSize, 24);
  EXPECT_EQ(roomy.chipTextSize, 11);
  EXPECT_EQ(roomy.avatarSize, 24);
  // A small inset at a high density stops at zero, so the name never starts outside the header.
  EXPECT_EQ(headerMetrics({-4, -4}, 2).nameStart, 0);
}

TEST(DifferenceChipTest, SignedClockOnGreenRedOrGrey) {
  const auto london = WorldMap::getLocation("Europe/London");
  const AppNumberFormat numbers("en-US", NumberingSystem::latin);
  struct Case {
    std::shared_ptr<const TimeZoneLocation> theirs;
    bool showZero;
    QString text;
    DifferenceTone tone;
    QRgb fill;
  };
  // The -0:30 row has a zero hour, which cannot carry a sign of its own, so the minus has to be
  // written apart from it. The two London rows differ only in showZero: the same zero difference
  // is either the given words or 0:00.
  const Case cases[] = {
      {WorldMap::getLocation("Asia/Kolkata"), false, "+5:30", DifferenceTone::ahead, 0x00C853},
      {WorldMap::getLocation("America/New_York"), false, "-5:00", DifferenceTone::behind, 0xD50000},
      {TimeZoneLocation::fixed("UTC-00:30", -30min, "-0030"), false, "-0:30",
       DifferenceTone::behind, 0xD50000},
      {WorldMap::getLocation("Europe/London"), false, "No Difference", DifferenceTone::same,
       0x616161},
      {WorldMap::getLocation("Europe/London"), true, "0:00", DifferenceTone::same, 0x616161},
  };
  for (const Case& c : cases) {
    const DifferenceChip chip = differenceChip(timeDifferenceAt(*london, *c.theirs, kWinter),
                                               numbers, c.showZero, "No Difference");
    EXPECT_EQ(chip.text, c.text);
    EXPECT_EQ(chip.tone, c.tone) << c.text.toStdString();
    // QColor::rgb() reports an opaque alpha byte that the expected values lack, so it is masked
    // off; the tint's real alpha is checked on the next line.
    EXPECT_EQ(chip.fill.rgb() & 0xFFFFFF, c.fill);
    EXPECT_NEAR(chip.fill.alphaF(), 0.25, 0.01);
  }
}

TEST(DifferenceChipTest, TakenAtTheShownInstant) {
  const auto london = WorldMap::getLocation("Europe/London");
  const auto newYork = WorldMap::getLocation("America/New_York");
  // 20 March 2025: New York is on summer time, London not yet.
  const TimePoint march{1742472000000ms};
  const AppNumberFormat numbers("en-US", NumberingSystem::latin);
  // At this instant New York is at -4 hours and London at 0. A chip that took its offsets from any
  // winter moment would say -5:00 here, as the second check does for kWinter.
  EXPECT_EQ(differenceChip(timeDifferenceAt(*london, *newYork, march), numbers, false, "").text,
            "-4:00");
  EXPECT_EQ(differenceChip(timeDifferenceAt(*london, *newYork, kWinter), numbers, false, "").text,
            "-5:00");
}

TEST(CardTitlesTest, NameOrPlaceWithThePlaceAbove) {
  struct Case {
    Entity entity;
    std::optional<QString> title;
    CardTitles expected;
  };
  // The title is a given one, the entity's name, or its place. The line above holds what the title
  // has left unsaid: a bare zone used as the title leaves nothing, and a named place under a
  // person's name brings its zone along in brackets.
  const Case cases[] = {
      {entity("a", zone("Asia/Tokyo")), std::nullopt, {"Asia/Tokyo", std::nullopt}},
      {entity("b", place("Kyoto", "Asia/Tokyo")), std::nullopt, {"Kyoto", "Asia/Tokyo"}},
      {entity("c", place("Kyoto", "Asia/Tokyo"), "Aiko"),
       std::nullopt,
       {"Aiko", "Kyoto (Asia/Tokyo)"}},
      {entity("d", zone("Asia/Tokyo"), "Aiko"), std::nullopt, {"Aiko", "Asia/Tokyo"}},
      {entity("e", zone("Asia/Tokyo")), QString("Me"), {"Me", "Asia/Tokyo"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cardTitles(c.entity, c.title), c.expected) << c.entity.id();
  }
}

TEST(ClockTextsTest, TimeLineRunsAndTheOtherDay) {
  const LocalDateTime nineOhFive{2025, 1, 3, 9, 5, 7, 0};
  const AppDateFormat h24("en-US", true, NumberingSystem::latin);
  const AppDateFormat h12("en-US", false, NumberingSystem::latin);
  struct Case {
    const AppDateFormat* format;
    bool seconds;
    QString time, secondsText, dayPeriod;
  };
  const Case cases[] = {
      {&h24, false, "9:05", "", ""},
      {&h24, true, "9:05", ":07", ""},
      {&h12, false, "9:05", "", " AM"},
      {&h12, true, "9:05", ":07", " AM"},
  };
  for (const Case& c : cases) {
    const ClockTexts texts = clockTexts(nineOhFive, *c.format, c.seconds, false, false, 3);
    // The three runs are compared joined, which fixes the whole line and its order but not where
    // one run ends and the next begins.
    EXPECT_EQ(texts.time + texts.seconds + texts.dayPeriod, c.time + c.secondsText + c.dayPeriod);
  }
  // The last argument is the day of the month to compare with: the 3rd seen from the 2nd is
  // another day.
  const ClockTexts dated = clockTexts(nineOhFive, h24, false, true, true, 2);
  EXPECT_EQ(dated.date, "Jan 3, 2025");
  EXPECT_TRUE(dated.otherDay);
  // Only the day of the month counts: a month later on the same day is not marked.
  EXPECT_FALSE(clockTexts({2025, 2, 3, 9, 5}, h24, false, true, true, 3).otherDay);
  // A clock that does not mark other days never does.
  EXPECT_FALSE(clockTexts(nineOhFive, h24, false, true, false, 2).otherDay);
  // Texts are kept per time and format: another language, digits or second gives its own.
  EXPECT_EQ(clockTexts(nineOhFive, AppDateFormat("ar", true, NumberingSystem::arabicIndic), true,
                       false, false, 3)
                .seconds,
            QString::fromUtf8(":\u0660\u0667"));
  EXPECT_EQ(clockTexts({2025, 1, 3, 9, 5, 8, 0}, h24, true, false, false, 3).seconds, ":08");
  // Asked again after second 8 has been served, so a text kept under too coarse a key would show
  // up here as ":08".
  EXPECT_EQ(clockTexts(nineOhFive, h24, true, false, false, 3).seconds, ":07");
}

TEST(PickerInputTest, MasksKeepAcceptedCharactersAndWriteLiterals) {
  struct Case {
    InputMask::Kind kind;
    QString typed, shown;
  };
  // In "0a7b/0x3" the b causes the slash to be written, then the b and the typed slash are both
  // dropped at the month's first slot, leaving "07/03". The ninth digit of "070320251" finds the
  // mask full and is left out.
  const Case cases[] = {
      {InputMask::Kind::time, "0915am", "09:15 AM"},
      {InputMask::Kind::time, "1230pM", "12:30 PM"},
      // The hour's first digit is 0 or 1, the minute's 0 to 5: others are dropped.
      {InputMask::Kind::time, "219", "19"},
      {InputMask::Kind::time, "0969", "09:"},
      {InputMask::Kind::time, "09:15 AMX", "09:15 AM"},
      {InputMask::Kind::date, "07032025", "07/03/2025"},
      {InputMask::Kind::date, "07/03/2025", "07/03/2025"},
      {InputMask::Kind::date, "0a7b/0x3", "07/03"},
      {InputMask::Kind::date, "070320251", "07/03/2025"},
      {InputMask::Kind::date, "07", "07"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InputMask::of(c.kind).apply(c.typed), c.shown) << c.typed.toStdString();
  }
  // The cursor moves past the literal written before the typed character.
  int cursor = 3;
  EXPECT_EQ(InputMask::time().apply("091", &cursor), "09:1");
  EXPECT_EQ(cursor, 4);
}

TEST(PickerInputTest, FieldsReadLenientlyButRefuseHoursPastTwelve) {
  const LocalDateTime selected{2025, 1, 7, 13, 5, 42, 0};
  struct TimeCase {
    QString text;
    std::optional<std::pair<int, int>> hourMinute;
  };
  // 13:00 and 19:59 fit the mask and fail on the hour limit alone, while "09:15 A" is one
  // character short. 00:30 AM is taken as 12:30 AM.
  const TimeCase times[] = {
      {"09:15 AM", std::pair{9, 15}},  {"12:30 AM", std::pair{0, 30}},
      {"12:30 PM", std::pair{12, 30}}, {"00:30 AM", std::pair{0, 30}},
      {"11:45 PM", std::pair{23, 45}}, {"13:00 PM", std::nullopt},
      {"19:59 AM", std::nullopt},      {"09:15 A", std::nullopt},
  };
  for (const TimeCase& c : times) {
    const auto read = withTimeField(selected, c.text);
    // Stops the test on a mismatch, so the comparisons below never read an empty optional; the
    // rows that expect no value end at the continue.
    ASSERT_EQ(read.has_value(), c.hourMinute.has_value()) << c.text.toStdString();
    if (!read) continue;
    EXPECT_EQ(std::pair(read->hour, read->minute), *c.hourMinute) << c.text.toStdString();
    // The date and the 42 seconds come from selected, which a typed time must leave alone.
    EXPECT_EQ(std::tuple(read->year, read->month, read->day, read->second),
              std::tuple(2025, 1, 7, 42));
  }
  EXPECT_EQ(checkTimeField("13:00 PM"), FieldCheck::refused);
  EXPECT_EQ(checkTimeField("12:00 P"), FieldCheck::incomplete);
  EXPECT_EQ(checkTimeField("12:00 PM"), FieldCheck::valid);

  struct DateCase {
    QString text;
    int year, month, day;
  };
  // The day comes first. Month 13 of 2025 is 2025 × 12 + 12 = 24312 months, which divides into
  // January 2026. Day 00 is one day before 1 January 2025, so the year changes too.
  const DateCase dates[] = {
      {"07/03/2025", 2025, 3, 7}, {"31/02/2025", 2025, 3, 3},   {"29/02/2024", 2024, 2, 29},
      {"01/13/2025", 2026, 1, 1}, {"00/01/2025", 2024, 12, 31},
  };
  for (const DateCase& c : dates) {
    const auto read = withDateField(selected, c.text);
    ASSERT_TRUE(read) << c.text.toStdString();
    EXPECT_EQ(std::tuple(read->year, read->month, read->day), std::tuple(c.year, c.month, c.day))
        << c.text.toStdString();
    EXPECT_EQ(std::pair(read->hour, read->minute), std::pair(13, 5));
  }
  EXPECT_FALSE(withDateField(selected, "07/03/202"));
  EXPECT_EQ(dateFieldText(selected), "07/01/2025");
  EXPECT_EQ(timeFieldText(selected), "01:05 PM");
  EXPECT_EQ(timeFieldText({2025, 1, 7, 0, 30}), "12:30 AM");
}

TEST(AvatarLookTest, IconOnAGradientDiscOfTheEntitysColour) {
  const Entity basil = entity("a", zone("Asia/Tokyo"), "Aiko", "basil", "star");
  const AvatarLook look = avatarLook(basil);
  EXPECT_FALSE(look.photoUrl);
  // The lookup's result is dereferenced at once, so "basil" has to stay a key of the palette.
  const QColor green = findEntityColor("basil")->swatch.main();
  EXPECT_EQ(look.color, green);
  EXPECT_EQ(look.gradientTop, lightenTowardsWhite(green, 0.3));
  // The lower end keeps the entity's colour and only turns translucent: rgb() leaves alpha out,
  // and the next line checks it.
  EXPECT_EQ(look.gradientBottom.rgb(), green.rgb());
  EXPECT_NEAR(look.gradientBottom.alphaF(), 0.75, 0.01);
  // Each channel moves 0.3 of its way to 255: 0 gives 76.5 and 100 gives 146.5, rounded to 77 and
  // 147, while 255 has nowhere to go.
  EXPECT_EQ(lightenTowardsWhite(QColor(0, 100, 255), 0.3), QColor(77, 147, 255));

  // A key outside the palette: a white disc and a black icon.
  const AvatarLook unknown = avatarLook(entity("b", zone("Asia/Tokyo"), "Aiko", "nope", "star"));
  EXPECT_EQ(unknown.color, QColor(Qt::white));
  EXPECT_EQ(unknown.iconColor, QColor(Qt::black));
}

TEST(AvatarLookTest, TheDrawnIconFollowsTheName) {
  // The id and zone stay fixed, so a different glyph can only come from the name.
  const auto glyph = [](Json name) {
    return avatarLook(entity("x", zone("Asia/Tokyo"), std::move(name))).glyph;
  };
  EXPECT_EQ(glyph("Aiko"), glyph("Aiko"));
  const char32_t place = kPlaceIcon.codePoint;
  // Without a name there is nothing to draw from, and the place icon stands in.
  EXPECT_EQ(glyph(nullptr), QString::fromUcs4(&place, 1));
  // Over a handful of names the draw gives more than one icon.
  QSet<QString> seen;
  for (const char* name : {"Aiko", "Ben", "Chloe", "Dev", "Emre", "Farah"})
    seen.insert(glyph(name));
  // Two names may well share an icon, so the six are not required to differ, only to give more
  // than one between them.
  EXPECT_GT(seen.size(), 1);
}

TEST(AvatarLookTest, RemoteImagesStartWithHttp) {
  EXPECT_TRUE(isRemoteImage("https://x/a.png"));
  EXPECT_TRUE(isRemoteImage("http://x/a.png"));
  // Passes on its first four letters, though it is no address; the next row shows that upper case
  // does not count.
  EXPECT_TRUE(isRemoteImage("httpnot a url"));
  EXPECT_FALSE(isRemoteImage("HTTP://x/a.png"));
  EXPECT_FALSE(isRemoteImage("file:///tmp/a.png"));
  EXPECT_FALSE(isRemoteImage("assets/a.png"));
}

TEST(EntityCardLogicTest, OneSliderScrubsEveryCardOfTheStore) {
  FakeClock clock{kWinter};
  TimeControlsStore store({WorldMap::getLocation("Europe/London"), std::nullopt, std::nullopt});
  const Entity tokyo = entity("t", zone("Asia/Tokyo"), "Aiko");
  const Entity paris = entity("p", zone("Europe/Paris"), "Pierre");

  EXPECT_FALSE(cardMoment(tokyo, store, clock.now()).custom);
  EXPECT_EQ(cardMoment(tokyo, store, clock.now()).shown.local.hour, 21);

  pinSliderFraction(store, tokyo, 0.75, clock);
  // 0.75 of Tokyo's day is 18:00 there, 09:00 UTC and 10:00 in Paris. Both cards show that
  // instant, but only the card that was dragged is focal and has a selector; the other one is
  // marked foreign.
  const CardMoment t = cardMoment(tokyo, store, clock.now());
  const CardMoment p = cardMoment(paris, store, clock.now());
  EXPECT_TRUE(t.custom && t.focal);
  EXPECT_EQ(std::tuple(t.shown.local.day, t.shown.local.hour, t.shown.local.minute),
            std::tuple(15, 18, 0));
  ASSERT_TRUE(t.selector);
  EXPECT_DOUBLE_EQ(*t.selector, 0.75);
  EXPECT_DOUBLE_EQ(t.shownFraction, 0.75);
  EXPECT_TRUE(p.custom);
  EXPECT_FALSE(p.focal);
  EXPECT_FALSE(p.selector);
  EXPECT_EQ(p.shown.instant, t.shown.instant);
  EXPECT_EQ(std::pair(p.shown.local.hour, p.shown.local.minute), std::pair(10, 0));
  EXPECT_TRUE(p.foreign);
  EXPECT_FALSE(t.foreign);

  // Past the end of the day lands on the next.
  pinSliderFraction(store, tokyo, 1.25, clock);
  // Counted from midnight of the 15th in Tokyo, 1.25 days are 30 hours: 06:00 on the 16th.
  EXPECT_EQ(std::pair(cardMoment(tokyo, store, clock.now()).shown.local.day,
                      cardMoment(tokyo, store, clock.now()).shown.local.hour),
            std::pair(16, 6));

  // A reset returns both to now.
  pinSliderFraction(store, tokyo, std::nullopt, clock);
  EXPECT_FALSE(store.isCustom());
  EXPECT_FALSE(store.focalEntity());
  EXPECT_FALSE(cardMoment(paris, store, clock.now()).selector);
  EXPECT_EQ(cardMoment(paris, store, clock.now()).shown.local.hour, 13);
}

TEST(EntityCardLogicTest, APickedTimeIsPinnedInTheEntitysZoneKeepingNowsSeconds) {
  FakeClock clock{kWinter + 17s};
  TimeControlsStore store({WorldMap::getLocation("Europe/London"), std::nullopt, std::nullopt});
  const Entity tokyo = entity("t", zone("Asia/Tokyo"), "Aiko");
  // With nothing pinned the picker opens on now, 21:00 in Tokyo.
  EXPECT_EQ(pickerInitialTime(tokyo, store, clock).hour, 21);
  // The picker has no seconds to give and passes 0; the clock's 17 are pinned in their place.
  pinPickedTime(store, tokyo, {2025, 3, 3, 9, 15, 0, 0}, clock);
  const auto pinned = store.customDateTime();
  ASSERT_TRUE(pinned);
  EXPECT_EQ(pinned->local, (LocalDateTime{2025, 3, 3, 9, 15, 17, 0}));
  EXPECT_EQ(pinned->zone.offset, 9h);
  EXPECT_EQ(store.focalEntity(), tokyo);
  // Once a time is pinned the picker opens on it: day 3 is the pinned one, while now is still the
  // 15th.
  EXPECT_EQ(pickerInitialTime(tokyo, store, clock).day, 3);
}

// Days of 23 and 25 hours, a 30-minute change, a midnight that never happens, an ordinary day
// at +05:45: a slider position is the wall-clock time of the card's date, both ways.
struct DayCase {
  const char* zone;
  // Decides which local date counts as the card's today; the fraction is counted from that date.
  TimePoint now;
  // A share of 24 wall-clock hours, not of the time that really passes, so 0.5 is 12:00 on a
  // 23-hour day too. Below 0 and from 1 up it falls on a neighbouring date.
  double fraction;
  LocalDateTime wall;
  // Tells the two passes of a repeated reading apart, which the wall-clock time alone cannot.
  std::chrono::minutes offset;
  // The wall-clock time exists, so the position comes back from it.
  bool exists = true;
};

// A fraction times 24 gives the reading: 0.3 is 7.2 hours, 07:12, and -1/96 is a quarter of an
// hour before midnight, 23:45 the day before. Lord Howe's 01:45 lies in the half hour which that
// day repeats; +11h is its first pass.
const DayCase kDayCases[] = {
    {"America/New_York", utcAt(2026, 3, 8, 17), 0.5, {2026, 3, 8, 12}, -4h},
    {"America/New_York", utcAt(2026, 3, 8, 17), 0.25, {2026, 3, 8, 6}, -4h},
    {"America/New_York", utcAt(2026, 3, 8, 17), 1.5 / 24, {2026, 3, 8, 1, 30}, -5h},
    // 02:30 never happens: the instant the clocks jump, 03:00 EDT.
    {"America/New_York", utcAt(2026, 3, 8, 17), 2.5 / 24, {2026, 3, 8, 3}, -4h, false},
    {"America/New_York", utcAt(2026, 11, 1, 17), 0.5, {2026, 11, 1, 12}, -5h},
    // 01:30 happens twice: the first time, in daylight time.
    {"America/New_York", utcAt(2026, 11, 1, 17), 1.5 / 24, {2026, 11, 1, 1, 30}, -4h},
    {"Australia/Lord_Howe", utcAt(2026, 4, 5, 1), 0.5, {2026, 4, 5, 12}, 10h + 30min},
    {"Australia/Lord_Howe", utcAt(2026, 4, 5, 1), 1.75 / 24, {2026, 4, 5, 1, 45}, 11h},
    // Midnight never happens in Santiago that day: the day starts at 01:00.
    {"America/Santiago", utcAt(2026, 9, 6, 16), 0, {2026, 9, 6, 1}, -3h, false},
    {"America/Santiago", utcAt(2026, 9, 6, 16), 0.5, {2026, 9, 6, 12}, -3h},
    {"Asia/Kathmandu", utcAt(2026, 6, 15, 6), 0.5, {2026, 6, 15, 12}, 5h + 45min},
    {"Asia/Kathmandu", utcAt(2026, 6, 15, 6), 0.3, {2026, 6, 15, 7, 12}, 5h + 45min},
    // Past either end of the slider: the next and the previous day.
    {"America/New_York", utcAt(2026, 3, 8, 17), 1.0, {2026, 3, 9, 0}, -4h},
    {"America/New_York", utcAt(2026, 3, 8, 17), 1 + 1.0 / 96, {2026, 3, 9, 0, 15}, -4h},
    {"America/New_York", utcAt(2026, 3, 8, 17), -1.0 / 96, {2026, 3, 7, 23, 45}, -5h},
};

TEST(CardDayTest, ASliderPositionIsTheWallClockOfTheCardsDate) {
  for (const DayCase& c : kDayCases) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.fraction));
    FakeClock clock{c.now};
    TimeControlsStore store({WorldMap::getLocation("Europe/London"), std::nullopt, std::nullopt});
    const Entity card = entity("e", zone(c.zone), "Someone");
    pinSliderFraction(store, card, c.fraction, clock);
    const CardMoment moment = cardMoment(card, store, clock.now());
    EXPECT_EQ(moment.shown.local, c.wall);
    EXPECT_EQ(moment.shown.zone.offset, c.offset);
    ASSERT_TRUE(moment.selector);
    // Drops whole days by rounding down, so -1/96 becomes 95/96, the 23:45 it shows. Plain
    // truncation would leave it negative.
    const double timeOfDay = c.fraction - std::floor(c.fraction);
    // A skipped reading is shown as a later time than the one asked for, so its position cannot
    // come back and is not compared.
    if (c.exists) {
      // The selector sits under the finger, and the sun with it.
      EXPECT_NEAR(*moment.selector, timeOfDay, 1e-12);
      EXPECT_NEAR(moment.shownFraction, timeOfDay, 1e-12);
    }
    // Both ways through the one mapping.
    const CardDay day = CardDay::today(cardZone(card), clock.now());
    EXPECT_EQ(day.at(c.fraction).instant, moment.shown.instant);
    if (c.exists) {
      // Compared with the full fraction, not the time of day: day stays the clock's date, so the
      // next midnight has to read as 1.0 and not 0.
      EXPECT_NEAR(day.fractionOf(c.wall), c.fraction, 1e-12);
    }
  }
}

TEST(CardDayTest, AWholeDayDragMovesTheInstantForwardOnly) {
  for (const auto& [zoneName, now] : {std::pair("America/New_York", utcAt(2026, 3, 8, 17)),
                                      std::pair("America/New_York", utcAt(2026, 11, 1, 17)),
                                      std::pair("Australia/Lord_Howe", utcAt(2026, 4, 5, 1)),
                                      std::pair("America/Santiago", utcAt(2026, 9, 6, 16)),
                                      std::pair("Asia/Kathmandu", utcAt(2026, 6, 15, 6))}) {
    SCOPED_TRACE(zoneName);
    FakeClock clock{now};
    TimeControlsStore store({WorldMap::getLocation("Europe/London"), std::nullopt, std::nullopt});
    const Entity card = entity("e", zone(zoneName), "Someone");
    // Dragged from before midnight, across the whole day, into the next.
    SunlightSliderControl slider({});
    // The callbacks hold references to store, card and clock, which are declared before slider and
    // so outlive it.
    slider.setCallbacks(
        {[&](double f) { pinSliderFraction(store, card, f, clock); },
         [&](double f) { pinSliderFraction(store, card, f, clock); },
         [&](std::optional<double> f) { pinSliderFraction(store, card, f, clock); }});
    // Sets where the drag sets out from: an eighth of a day before midnight, 21:00 the day before.
    slider.setShownFraction(-0.125);
    slider.startInteraction(0);
    std::optional<TimePoint> last;
    for (int px = 0; px <= 1300; px += 5) {
      // 5 px of 1000 are 7.2 minutes, less than one 15-minute step, so neighbouring moves may pin
      // the same instant. That is why the check below allows equal instants.
      slider.updateInteraction(px, 1000);
      // Read without a check, so every move, the one at 0 px included, has to pin something.
      const TimePoint pinned = store.customDateTime()->instant;
      if (last) {
        EXPECT_GE(pinned, *last) << px;
        // A step of the slider is 15 minutes; the hour a 25-hour day repeats is passed over.
        EXPECT_LE(pinned - *last, 75min) << px;
      }
      last = pinned;
    }
    // The drag ends at 1.175 days, 28.2 hours or 04:12 past the second midnight, which the
    // 15-minute steps bring to 04:15.
    slider.endInteraction();
    // -0.125 + 1.3 of a day, on 15-minute steps: 04:15 the next day.
    EXPECT_EQ(std::pair(store.customDateTime()->local.hour, store.customDateTime()->local.minute),
              std::pair(4, 15));
  }
}

TEST(CardDayTest, ASnapLandsExactlyOnItsEvent) {
  // Read at 00:30 EST, before the clocks go forward: the events still happen in daylight time.
  FakeClock clock{utcAt(2026, 3, 8, 5, 30)};
  Json json = place("New York", "America/New_York");
  json["latitude"] = 40.71;
  json["longitude"] = -74.01;
  const Entity card = Entity::fromJson(Json{{"id", "ny"},
                                            {"owner", "u"},
                                            {"roles", {{"u", "owner"}}},
                                            {"name", "Nia"},
                                            {"userLocation", json}},
                                       clock);
  const auto& day = card.userLocation()->sunDay();
  // The loop below and the slider both read day, so without a sun day the test cannot go on.
  ASSERT_TRUE(day);
  TimeControlsStore store({WorldMap::getLocation("Europe/London"), std::nullopt, std::nullopt});
  SunlightSliderControl slider({});
  // The slider gets the same three values the loop checks; without them discretize would have no
  // event to snap to.
  slider.setSolarEvents(SliderSolarEvents{day->sunrise, day->noon, day->sunset});
  const auto zone = cardZone(card);
  const date::local_days date{date::year{2026} / 3 / 8};
  for (const std::chrono::seconds event : {day->sunrise, day->noon, day->sunset}) {
    // A position five minutes off the event snaps onto it.
    const double near = dayFractionOf(event + 5min);
    const double snapped = slider.discretize(near);
    // Compared exactly on purpose: a fraction that is merely close could turn into a neighbouring
    // second once it is pinned.
    EXPECT_EQ(snapped, dayFractionOf(event));
    pinSliderFraction(store, card, snapped, clock);
    const auto pinned = store.customDateTime();
    ASSERT_TRUE(pinned);
    // The event is a wall-clock time of the date, not the time elapsed since midnight; after the
    // change at 02:00 the two are an hour apart on this day.
    EXPECT_EQ(pinned->local, LocalDateTime::fromLocalTime(date + event));
    // The clock still stands at -5h, but the offset has to be that of the event's own instant.
    EXPECT_EQ(pinned->zone.offset, -4h);
    EXPECT_EQ(pinned->instant, zone->toInstant(LocalDateTime::fromLocalTime(date + event)));
  }
}

TEST(EntityCardLogicTest, APickedTimeResolvesAsTheSliderDoes) {
  FakeClock clock{utcAt(2026, 3, 8, 17)};
  TimeControlsStore store({WorldMap::getLocation("Europe/London"), std::nullopt, std::nullopt});
  const Entity card = entity("e", zone("America/New_York"), "Someone");
  // 02:30 is skipped on this day. The picker and the slider at 2.5 / 24 must land on one instant,
  // 03:00 at -4h.
  pinPickedTime(store, card, {2026, 3, 8, 2, 30, 0, 0}, clock);
  const TimePoint picked = store.customDateTime()->instant;
  pinSliderFraction(store, card, 2.5 / 24, clock);
  EXPECT_EQ(store.customDateTime()->instant, picked);
  EXPECT_EQ(store.customDateTime()->local, (LocalDateTime{2026, 3, 8, 3, 0, 0, 0}));
  // 01:30 comes twice on this day. With no pass named the first is taken, still at -4h.
  pinPickedTime(store, card, {2026, 11, 1, 1, 30, 0, 0}, clock);
  EXPECT_EQ(store.customDateTime()->zone.offset, -4h);
}

// New York's clocks go back on 1 November 2026; Debian's tzdata (zdump -v America/New_York):
//   Sun Nov  1 05:59:59 2026 UT = Sun Nov  1 01:59:59 2026 EDT isdst=1 gmtoff=-14400
//   Sun Nov  1 06:00:00 2026 UT = Sun Nov  1 01:00:00 2026 EST isdst=0 gmtoff=-18000
// A reading of that hour picked on its second pass is pinned an hour after its first; around
// the hour there is one instant to take, whichever pass was asked for. The picker opens on the
// pass the pinned instant is.
TEST(EntityCardLogicTest, APickedTimeOfTheRepeatedHourTakesThePassChosen) {
  FakeClock clock{utcAt(2026, 11, 1, 17)};
  TimeControlsStore store({WorldMap::getLocation("Europe/London"), std::nullopt, std::nullopt});
  const Entity card = entity("e", zone("America/New_York"), "Someone");
  const struct {
    int hour, minute;
    bool secondPass;
    // 01:30 is 05:30 UTC at -4h and 06:30 at -5h. 00:59 exists only at -4h and 02:00 only at -5h,
    // so asking for their second pass changes nothing.
    TimePoint instant;
    // Follows from the instant pinned, not from the pass asked for: the last two rows ask for the
    // second and open on the first.
    bool opensOnSecondPass;
  } cases[] = {
      {1, 0, false, utcAt(2026, 11, 1, 5, 0), false},
      {1, 0, true, utcAt(2026, 11, 1, 6, 0), true},
      {1, 30, false, utcAt(2026, 11, 1, 5, 30), false},
      {1, 30, true, utcAt(2026, 11, 1, 6, 30), true},
      {1, 59, true, utcAt(2026, 11, 1, 6, 59), true},
      {0, 59, true, utcAt(2026, 11, 1, 4, 59), false},
      {2, 0, true, utcAt(2026, 11, 1, 7, 0), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.hour << ":" << c.minute << " pass 2: " << c.secondPass);
    pinPickedTime(store, card, {2026, 11, 1, c.hour, c.minute, 0, 0}, clock, c.secondPass);
    EXPECT_EQ(store.customDateTime()->instant, c.instant);
    // Both passes read the same on the clock, so only the instant above can show which one was
    // pinned.
    EXPECT_EQ(store.customDateTime()->local, (LocalDateTime{2026, 11, 1, c.hour, c.minute, 0, 0}));
    EXPECT_EQ(pickerStartsOnSecondPass(card, store, clock), c.opensOnSecondPass);
  }
}

}  // namespace
}  // namespace meridale
