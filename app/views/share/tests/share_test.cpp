/*
 * Checks the sharing code from end to end: typical times for a group, time since and until daily
 * events, the texts, subjects and file names built from them, and what reaches the clipboard or
 * the disk. Entities are built from small JSON objects, and a fake clock set to a known instant
 * supplies "now", so expected times can be written as constants. The text tests pass that clock
 * inside a format value that holds only its address, so the clock has to stay alive while the
 * message is built. Clipboard tests share one process-wide clipboard and need a running
 * QGuiApplication; they put it in a known state before they check it.
 */
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimeZone>

#include <QCoroTask>

#include <gtest/gtest.h>

#include <core/model/account.h>
#include <core/model/entity.h>
#include <l10n/app_localizations.h>
#include <l10n/locale_lookup.h>
#include <records_testing/fake_clock.h>
#include <utils/app_date_format.h>
#include <utils/app_number_format.h>

#include "share/passport_utils.h"
#include "share/share_actions.h"
#include "share/share_texts.h"
#include "share/system_share.h"
#include "share/tag_group.h"

namespace meridale {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// 2025-01-15 12:00 UTC: winter in London and New York (-5 h), 13:00 in Berlin.
constexpr TimePoint kWinter{1736942400000ms};
// 2025-07-15 12:00 UTC: New York is 4 hours behind.
constexpr TimePoint kSummer{1752580800000ms};

// Goes through the JSON reader, so tests get entities the way stored data would produce them. A
// null name stands for an unnamed entity, and "u" owns them all. Tests that use sun events hand in
// their fake clock, so the entity is not built against the real date.
Entity entity(const std::string& id, const Json& location, Json name = nullptr,
              const Clock& clock = Clock::system()) {
  return Entity::fromJson(Json{{"id", id},
                               {"owner", "u"},
                               {"roles", {{"u", "owner"}}},
                               {"name", name},
                               {"userLocation", location}},
                          clock);
}

// Gives no coordinates, so such a location has no sun events, and the tests expect the zone's
// identifier to serve as its displayed name.
Json zone(const std::string& name) {
  return Json{{"type", "timezone"}, {"timezone", name}};
}

// A place with coordinates, so it has a sunrise, noon and sunset.
Json place(const std::string& name, const std::string& zoneName, double latitude,
           double longitude) {
  // The identifier and the country code are the same for every place; only the name, zone and
  // coordinates tell two of them apart.
  return Json{{"type", "geoname"},     {"geoname_id", 1},      {"name", name},
              {"country_code", "XX"},  {"timezone", zoneName}, {"latitude", latitude},
              {"longitude", longitude}};
}

const AppNumberFormat kLatin("en-US", NumberingSystem::latin);

// The result stores the address of `clock`, not a copy. A temporary clock is fine only when the
// message is built within the same full expression, as the sunrise test does.
ShareTextFormat format(const Clock& clock) {
  return {AppDateFormat("en-US", false, NumberingSystem::latin), kLatin,
          QStringLiteral("https://app.example"), &clock};
}

// The cast makes the result an int, so it compares with plain literals without mixing integer
// types.
int count(const QString& text, const QString& part) {
  return static_cast<int>(text.count(part));
}

// Runs real zones through calculateGroupInfo, so it covers both finding each member's offset from
// the viewer and averaging those offsets. The viewer counts as a member with offset 0.
TEST(GroupInfoTest, AverageAndMedianOfTheOffsetsNow) {
  struct Case {
    const char* what;
    const char* viewerZone;
    std::vector<const char*> memberZones;
    std::int64_t median;
    std::int64_t average;  // truncated toward zero
  };
  // Offsets are relative to the viewer: from Kabul (+4:30), Tehran (+3:30) is -1 h and Dhaka (+6)
  // is +1.5 h, so the mean is 1,800,000 / 3 = 600,000 ms. Names of the Etc/GMT kind have their
  // sign reversed: Etc/GMT-1 is one hour ahead of UTC and Etc/GMT+1 one hour behind.
  const Case cases[] = {
      {"-1 h, viewer, +1.5 h", "Asia/Kabul", {"Asia/Tehran", "Asia/Dhaka"}, 0, 600'000},
      {"two members: the mean of the middle two", "Etc/UTC", {"Etc/GMT-1"}, 1'800'000, 1'800'000},
      {"viewer alone", "Europe/Berlin", {}, 0, 0},
      // -3,600,000 / 7 = -514,285.7: toward zero, not down.
      {"negative average",
       "Etc/UTC",
       {"Etc/GMT+1", "Etc/UTC", "Etc/UTC", "Etc/UTC", "Etc/UTC", "Etc/UTC"},
       0,
       -514'285},
  };
  const FakeClock clock(kWinter);
  for (const Case& c : cases) {
    const Entity viewer = entity("me", zone(c.viewerZone));
    std::vector<Entity> members;
    for (std::size_t i = 0; i < c.memberZones.size(); ++i) {
      members.push_back(entity("m" + std::to_string(i), zone(c.memberZones[i])));
    }
    // Without a pinned instant, the clock's now is the base from which the average and median are
    // counted.
    const GroupInfo info = calculateGroupInfo(members, std::nullopt, viewer, clock);
    // The viewer is not in `members` here, so it is added, and it goes last.
    EXPECT_EQ(info.points.size(), members.size() + 1) << c.what;
    EXPECT_EQ(info.points.back().first, viewer) << c.what;
    EXPECT_EQ((info.medianTime.instant - kWinter).count(), c.median) << c.what;
    EXPECT_EQ((info.averageTime.instant - kWinter).count(), c.average) << c.what;
    // Written in the viewer's zone.
    EXPECT_EQ(info.averageTime.zone.offset, viewer.location()->offsetAt(kWinter)) << c.what;
  }
}

// Tests the arithmetic alone, without zones. The inputs are doubles and the results whole
// milliseconds, so the rounding direction shows: 0 and -2,001 average -1,000.5, which must give
// -1,000 and not -1,001. The unsorted case fails if the median is taken from the input order,
// where the middle value is -3,600,000.
TEST(GroupInfoTest, TypicalOffsetsAreTheMeanAndMedianTruncatedTowardZero) {
  struct Case {
    const char* what;
    std::vector<double> offsets;
    std::int64_t average;
    std::int64_t median;
  };
  const Case cases[] = {
      {"-1 h, viewer, +1.5 h", {-3'600'000, 0, 5'400'000}, 600'000, 0},
      {"two: the median is the mean of the middle two", {0, 3'600'000}, 1'800'000, 1'800'000},
      {"10,000,000 over three", {0, 4'000'000, 6'000'000}, 3'333'333, 4'000'000},
      {"-1,000.5 toward zero", {0, -2'001}, -1'000, -1'000},
      {"unsorted input", {5'400'000, -3'600'000, 0}, 600'000, 0},
      {"the viewer alone", {0}, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(typicalOffsets(c.offsets),
              (TypicalOffsets{milliseconds(c.average), milliseconds(c.median)}))
        << c.what;
  }
}

TEST(GroupInfoTest, MembersAreOrderedByTheirTimeOfDayAndListedOnce) {
  const FakeClock clock(kWinter);
  const Entity viewer = entity("me", zone("Europe/London"));
  const Entity tokyo = entity("t", zone("Asia/Tokyo"), "Aiko");       // 21:00
  const Entity newYork = entity("n", zone("America/New_York"));       // 07:00
  const Entity berlin = entity("b", zone("Europe/Berlin"), "Bernd");  // 13:00
  const GroupInfo info =
      calculateGroupInfo({tokyo, viewer, newYork, berlin, tokyo}, std::nullopt, viewer, clock);
  // Five entities go in and four come out: Tokyo is listed twice, and the viewer, being listed
  // already, is not added again. This is an assertion that stops the test because the lines below
  // index into the list.
  ASSERT_EQ(info.points.size(), 4u);
  // The viewer keeps its place in the list; the repeated Tokyo entity is one member.
  EXPECT_EQ(info.points[0].first, tokyo);
  EXPECT_EQ(info.points[1].first, viewer);
  // Sorted by local time of day at the shared instant: 07:00, 12:00, 13:00, 21:00. `points` keeps
  // the input order instead, so the two lists must not be used interchangeably by index.
  EXPECT_EQ(info.sortedEntities, (std::vector<Entity>{newYork, viewer, berlin, tokyo}));
  // A point's value is the fraction of the local day that has passed: 21:00 gives 21 / 24 = 0.875.
  EXPECT_DOUBLE_EQ(info.pointOf(tokyo)->value, 21.0 / 24);
  EXPECT_EQ(info.pointOf(tokyo)->label, QStringLiteral("Aiko"));
  // Without a name the location's name labels the point.
  EXPECT_EQ(info.pointOf(newYork)->label, QStringLiteral("America/New_York"));
}

TEST(GroupInfoTest, APinnedInstantMovesTheFractionsButNotTheOffsets) {
  // Now is winter; the pinned instant is in summer, when New York is an hour closer to London.
  const FakeClock clock(kWinter);
  const Entity viewer = entity("me", zone("Europe/London"));
  const Entity newYork = entity("n", zone("America/New_York"));
  // The clock stays in January while the second argument carries the July instant. The points and
  // the typical times are both placed from that pinned instant.
  const GroupInfo info = calculateGroupInfo({newYork}, kSummer, viewer, clock);
  EXPECT_DOUBLE_EQ(info.pointOf(newYork)->value, 8.0 / 24);  // 08:00 EDT
  EXPECT_DOUBLE_EQ(info.pointOf(viewer)->value, 13.0 / 24);  // 13:00 BST
  // Winter's -5 h, halved: the median of two is their mean.
  EXPECT_EQ(info.medianTime.instant - kSummer, milliseconds(-9'000'000));
  EXPECT_EQ(info.averageTime.instant - kSummer, milliseconds(-9'000'000));
  // 12:00 UTC less 2.5 hours is 09:30 UTC, which is 10:30 for a viewer one hour ahead of UTC in
  // July.
  EXPECT_EQ(info.averageTime.local.hour, 10);  // 10:30 in London's summer time
  EXPECT_EQ(info.averageTime.local.minute, 30);
}

// An event recurs daily, so `last` and `next` sum to 24 h. An event happening right now counts as
// next in 0 h and last 24 h ago, which keeps `next` below 24 h and `last` above zero.
TEST(EventTimesTest, LastAndNextAddUpToADay) {
  struct Case {
    const char* what;
    milliseconds now;    // since midnight UTC of the day
    milliseconds event;  // since local midnight
    milliseconds last;
    milliseconds next;
  };
  // For an 18:00 event seen at 10:00, the last one was yesterday, 6 + 10 = 16 h ago, and the next
  // is 8 h away. In the final case, keeping the half second would give 4 h and 500 ms instead of 4
  // h.
  const Case cases[] = {
      {"evening event in the morning", 10h, 18h, 16h, 8h},
      {"morning event passed", 10h, 6h, 4h, 20h},
      {"event exactly now", 10h, 10h, 24h, 0h},
      {"midnight at midnight", 0h, 0h, 24h, 0h},
      {"second fractions of now are dropped", 10h + 500ms, 6h, 4h, 20h},
  };
  const TimePoint midnight{1736899200000ms};  // 2025-01-15 00:00 UTC
  // In UTC, local midnight and UTC midnight coincide, so `now` and `event` are measured from the
  // same instant.
  const Entity utc = entity("u", zone("Etc/UTC"));
  for (const Case& c : cases) {
    const FakeClock clock(midnight + c.now);
    const EventTimes times = calculateEventTimes(utc, c.event, clock);
    EXPECT_EQ(times.last, c.last) << c.what;
    EXPECT_EQ(times.next, c.next) << c.what;
  }
}

// Below seven days, units that are zero are left out, a count of one takes the singular, and a
// zero duration still prints "0 secs". From seven days on the form changes to total hours,
// minutes, seconds and six digits of microseconds: 7 * 24 = 168 hours.
TEST(FormatDurationTest, ShortEnglishUnits) {
  struct Case {
    std::chrono::microseconds duration;
    const char* text;
  };
  const Case cases[] = {
      {0s, "0 secs"},
      {1s, "1 sec"},
      {59s, "59 secs"},
      {60s, "1 min"},
      {90min, "1 hr, 30 mins"},
      {2h, "2 hrs"},
      {25h + 1min, "1 day, 1 hr, 1 min"},
      {48h, "2 days"},
      {24h + 2min, "1 day, 2 mins"},
      {7 * 24h, "168:00:00.000000"},
      {7 * 24h + 1s + 25us, "168:00:01.000025"},
      {-30s, "-30 secs"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatDuration(c.duration, kLatin), QString::fromUtf8(c.text)) << c.text;
  }
  // Only the digits follow the number format; the unit words stay English even for an Arabic
  // locale.
  const AppNumberFormat arabic("ar", NumberingSystem::arabicIndic);
  EXPECT_EQ(formatDuration(45s, arabic), QStringLiteral("٤٥ secs"));
}

TEST(TagTitleTest, HashesJoinedByCommas) {
  EXPECT_EQ(constructTagTitle({"work", "family"}), QStringLiteral("#work, #family"));
  EXPECT_EQ(constructTagTitle({"a"}), QStringLiteral("#a"));
  // Qt compares a null and an empty string as equal, so this requires no text but does not tell
  // the two apart.
  EXPECT_EQ(constructTagTitle({}), QString());
}

TEST(EntityShareTextTest, AZoneOnlyPlaceHasNoSunBlocks) {
  const FakeClock clock(kWinter);
  // Noon UTC is 13:00 in Berlin. The expected time comes from the same formatter, so the test
  // checks the text around it and not how the formatter spells an hour.
  const QString time =
      AppDateFormat("en-US", false, NumberingSystem::latin).time(LocalDateTime{2025, 1, 15, 13, 0});
  // Named: the zone is its place; no blank is left for the absent subtitle.
  EXPECT_EQ(constructEntityShareMessage(entity("e1", zone("Europe/Berlin"), "Name"), format(clock)),
            QStringLiteral("Name - Europe/Berlin on Meridale:\n\n") + time +
                QStringLiteral(" - Jan 15, 2025\n\n\n👉🏻 View more @ "
                               "https://app.example/entity/e1\n"));
  // Unnamed: the zone names it, and without a subtitle there is no place to add.
  EXPECT_TRUE(constructEntityShareMessage(entity("e2", zone("Europe/Berlin")), format(clock))
                  .startsWith(QStringLiteral("Europe/Berlin on Meridale:\n\n")));
}

TEST(EntityShareTextTest, APlaceWithSunEventsListsAllFour) {
  const FakeClock clock(kWinter);
  const Entity lisbon = entity("l", place("Lisbon", "Europe/Lisbon", 38.72, -9.14), "Rita", clock);
  const QString text = constructEntityShareMessage(lisbon, format(clock));
  EXPECT_TRUE(text.startsWith(QStringLiteral("Rita - Lisbon (Europe/Lisbon) on Meridale:\n\n")));
  const QStringList lines = text.split(QLatin1Char('\n'));
  // Midnight's time is known in advance and is matched in full. The other three depend on the sun
  // calculation, so only their titles are matched.
  const QStringList titles = {QStringLiteral("🌑 Midnight: 12:00 AM"), QStringLiteral("🌅 Sunrise: "),
                              QStringLiteral("☀️ High Noon: "), QStringLiteral("🌇 Sunset: ")};
  for (const QString& title : titles) {
    const auto at = std::find_if(lines.begin(), lines.end(),
                                 [&](const QString& line) { return line.startsWith(title); });
    // Has to stop the test when a title is missing, because the checks below read the lines around
    // `at`, which would then be the end iterator.
    ASSERT_NE(at, lines.end()) << title.toStdString();
    EXPECT_TRUE((at - 1)->isEmpty()) << "an empty line before " << title.toStdString();
    EXPECT_TRUE((at + 1)->startsWith(QStringLiteral("\tLast: ")) && (at + 1)->endsWith(" ago."));
    EXPECT_TRUE((at + 2)->startsWith(QStringLiteral("\tNext: ")) &&
                (at + 2)->endsWith(" from now."));
  }
  // 12:00 UTC is 12:00 in Lisbon: midnight was 12 hours ago.
  EXPECT_TRUE(
      text.contains(QStringLiteral("🌑 Midnight: 12:00 AM\n\tLast: 12 hrs ago.\n"
                                   "\tNext: 12 hrs from now.\n")));
  EXPECT_TRUE(
      text.endsWith(QStringLiteral("\n\n\n👉🏻 View more @ https://app.example/entity/l\n")));
}

// The entity is built once at a fixed instant, and only the clock given to the message moves. Ten
// minutes after sunrise lies within the quarter hour and twenty minutes lies outside it.
TEST(EntityShareTextTest, ItIsCurrentlySunriseOnlyWithinAQuarterHour) {
  const FakeClock built(kWinter);
  const Entity lisbon = entity("l", place("Lisbon", "Europe/Lisbon", 38.72, -9.14), "Rita", built);
  const auto zoneLocation = lisbon.location();
  LocalDateTime midnight = zoneLocation->localAt(kWinter);
  // Clears the time of day but keeps the local date, because sunrise is given as a duration since
  // local midnight and needs that midnight's instant as its base.
  midnight.hour = midnight.minute = midnight.second = midnight.millisecond = 0;
  const TimePoint sunrise = zoneLocation->toInstant(midnight) + *lisbon.userLocation()->sunrise();
  // Ending the expected text with the moon sign also fixes the position: the sentence stands
  // directly before the midnight block.
  const QString sentence = QStringLiteral("It's currently sunrise in Lisbon.\n\n🌑");
  EXPECT_TRUE(
      constructEntityShareMessage(lisbon, format(FakeClock(sunrise + 10min))).contains(sentence));
  // Matches just the opening words, so the test also fails if some other sun event is reported as
  // current.
  EXPECT_FALSE(constructEntityShareMessage(lisbon, format(FakeClock(sunrise + 20min)))
                   .contains(QStringLiteral("It's currently")));
}

TEST(GroupShareTextTest, ExactTextOfASmallGroup) {
  const FakeClock clock(kWinter);
  const Entity me = entity("me", zone("Etc/UTC"), "Me");
  const Entity ann = entity("a", zone("Europe/Berlin"), "Ann");
  Account::Fields fields;
  // Ann carries one of the two selected tags and the viewer none. The expected text therefore puts
  // both tags in the title but only #work under Ann, and no tag line under Me.
  fields.tags.set("a", {"work"});
  fields.tags.set("me", {});
  const AppDateFormat dates("en-US", false, NumberingSystem::latin);
  auto at = [&](int hour, int minute) {
    return dates.time(LocalDateTime{2025, 1, 15, hour, minute}) + QStringLiteral(" - Jan 15, 2025");
  };
  // With offsets of 0 and +1 h, average and median are both half an hour, hence 12:30 in the
  // viewer's zone. Neither person has coordinates, so no sun blocks follow, and the link goes to
  // the root address and not to an entity.
  EXPECT_EQ(constructBulkTagEntityShareMessage(Account(fields), {"work", "family"}, {ann}, me,
                                               format(clock)),
            QStringLiteral("#work, #family on Meridale:\n\nAverage Time: ") + at(12, 30) +
                QStringLiteral("\nMedian Time: ") + at(12, 30) +
                QStringLiteral("\n\nMe - Etc/UTC:\n\t") + at(12, 0) +
                QStringLiteral("\n\nAnn - Europe/Berlin:\n\t") + at(13, 0) +
                QStringLiteral("\n\t#work\n\n\n👉🏻 View more @ https://app.example/\n"));
}

// The viewer counts towards the limit: four members and the viewer make five people and get the
// blocks, while five members and the viewer make six and get none.
TEST(GroupShareTextTest, SunBlocksOnlyForGroupsOfAtMostFive) {
  const FakeClock clock(kWinter);
  const Entity me = entity("me", place("Lisbon", "Europe/Lisbon", 38.72, -9.14), "Me", clock);
  std::vector<Entity> members;
  for (int i = 0; i < 5; ++i) {
    // The longitude shifts by one degree per member, so the places are not identical.
    members.push_back(entity("m" + std::to_string(i),
                             place("Madrid", "Europe/Madrid", 40.4, -3.7 + i), nullptr, clock));
  }
  const Account account(Account::Fields{});
  const std::vector<Entity> four(members.begin(), members.begin() + 4);
  const QString five = constructBulkTagEntityShareMessage(account, {"t"}, four, me, format(clock));
  EXPECT_EQ(count(five, QStringLiteral("\t🌅 Sunrise: ")), 5);
  // Five people with four events each make 20 lines. They are indented one tab deeper than in a
  // single entity's text.
  EXPECT_EQ(count(five, QStringLiteral("\t\tLast: ")), 20);
  const QString six =
      constructBulkTagEntityShareMessage(account, {"t"}, members, me, format(clock));
  EXPECT_EQ(count(six, QStringLiteral("Sunrise")), 0);
  EXPECT_EQ(count(six, QStringLiteral(" - Madrid (Europe/Madrid):\n")), 0);  // unnamed members
  EXPECT_EQ(count(six, QStringLiteral("Madrid - Europe/Madrid:\n")), 5);
}

// Tags are joined in the order they were selected, not sorted, as {"b", "a"} shows. Statistics
// join them with commas, file names with underscores.
TEST(ShareActionsTest, StatisticsAndFileNames) {
  const Entity e = entity("e42", zone("Etc/UTC"));
  EXPECT_EQ(entityTextStatistic(e, ShareMethod::copy),
            (ShareStatistic{"entity_text", "e42", "copy"}));
  EXPECT_EQ(entityImageStatistic(e, ShareMethod::share),
            (ShareStatistic{"entity_card_image", "e42", "share"}));
  EXPECT_EQ(groupTextStatistic({"work", "family"}, ShareMethod::share),
            (ShareStatistic{"bulk_tag_entity_text", "work,family", "share"}));
  EXPECT_EQ(groupImageStatistic({"b", "a"}, ShareMethod::copy),
            (ShareStatistic{"bulk_tag_card_image", "b,a", "copy"}));

  // The milliseconds are set to 120 to show that they are written with three digits. The time's
  // colons become dashes in the file name, since some file systems reject colons.
  const QDateTime local(QDate(2025, 1, 15), QTime(9, 5, 7, 120));
  EXPECT_EQ(entityImageFileName(e, local),
            QStringLiteral("meridale_e42_2025-01-15T09-05-07.120.png"));
  EXPECT_EQ(groupImageFileName({"work", "family"}, local),
            QStringLiteral("meridale_work_family_2025-01-15T09-05-07.120.png"));
}

TEST(ShareActionsTest, ClipboardHoldsTextOrPng) {
  copyTextToClipboard(QStringLiteral("Rita - Lisbon"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Rita - Lisbon"));
  // The length is given explicitly and covers 1 + 3 + 4 + 4 = 12 bytes, leaving out the literal's
  // terminating null.
  const QByteArray png("\x89PNG\r\n\x1a\nrest", 12);
  copyPngToClipboard(png);
  // The clipboard owns this object, so it must not be deleted here, and it may be null, which is
  // why the test stops before using it.
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->hasFormat(QStringLiteral("image/png")));
  EXPECT_EQ(data->data(QStringLiteral("image/png")), png);
}

// The subject uses the entity's name and falls back to its location's name, which for a zone-only
// location is the zone identifier.
TEST(ShareSubjectTest, EntityAndGroupSubjects) {
  const AppLocalizations english = lookupAppLocalizations(AppLocale("en"));
  EXPECT_EQ(entityShareSubject(entity("r", zone("Europe/Lisbon"), "Rita"), english),
            QStringLiteral("Rita's current time from Meridale:"));
  EXPECT_EQ(entityShareSubject(entity("z", zone("Europe/Lisbon")), english),
            QStringLiteral("Europe/Lisbon's current time from Meridale:"));
  // A group's picture and text share one subject, built from the tag title.
  EXPECT_EQ(groupShareSubject({"work", "family"}, english),
            QStringLiteral("#work, #family on Meridale:"));
  EXPECT_EQ(groupShareSubject({"work"}, english), QStringLiteral("#work on Meridale:"));
}

TEST(TagGroupTest, MembersCarryAnyOfTheTagsInListOrder) {
  const std::vector<Entity> all{entity("a", zone("Asia/Tokyo")), entity("b", zone("Europe/Lisbon")),
                                entity("c", zone("America/New_York")),
                                entity("d", zone("Asia/Kolkata")), entity("e", zone("Etc/UTC"))};
  // Tags are set in a different order from the entity list, so a result in the order of insertion
  // would not match. "a" carries both tags yet appears once when both are selected.
  EntityTags tags;
  tags.set("e", {"work"});
  tags.set("b", {"family"});
  tags.set("a", {"work", "family"});
  tags.set("d", {});
  auto ids = [&](const std::vector<std::string>& selected) {
    std::string out;
    for (const Entity& member : tagGroupMembers(all, tags, selected)) out += member.id();
    return out;
  };
  struct Case {
    std::vector<std::string> selected;
    std::string members;
  };
  const Case cases[] = {
      {{"work"}, "ae"},             // in the list's order, not the map's
      {{"family", "work"}, "abe"},  // any, not all
      {{"gym"}, ""},
      {{}, ""},  // no tag selects nobody
  };
  for (const Case& c : cases) EXPECT_EQ(ids(c.selected), c.members);
  // "c" has no entry, "d" an empty list: never members.
  EXPECT_FALSE(containsAny(std::vector<std::string>{}, std::vector<std::string>{"work"}));
  // With either side empty there is no common element, so the answer is false whichever argument
  // is the empty one.
  EXPECT_FALSE(containsAny(std::vector<std::string>{"work"}, std::vector<std::string>{}));
}

// A single tag is its own title, without the hash used in shared texts; several tags give one
// fixed localized phrase, and no tags give an empty title.
TEST(TagGroupTest, TitleIsTheTagOrMultipleTags) {
  const AppLocalizations texts = lookupAppLocalizations(AppLocale("en"));
  EXPECT_EQ(tagGroupTitle({"work"}, texts), "work");
  EXPECT_EQ(tagGroupTitle({"work", "family"}, texts), "Multiple Tags");
  EXPECT_EQ(tagGroupTitle({}, texts), "");
}

// The save dialog answered at once with `pick`'s path for the suggested name.
DesktopShare::AskPath answering(std::function<QString(const QString&)> pick) {
  // `name` is taken by value, so it lives in the coroutine's frame. `pick` lives in the closure,
  // so the closure must outlive the coroutine's run.
  return [pick = std::move(pick)](QString name) -> QCoro::Task<QString> { co_return pick(name); };
}

TEST(DesktopShareTest, SavesThePictureWhereTheUserPicksAndCopiesTheText) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QString suggested;
  // Captures `suggested` and `folder` by reference; both are declared before `share` and so
  // outlive it.
  DesktopShare share(answering([&](const QString& name) {
    suggested = name;
    return folder.filePath(name);
  }));
  // Removes what an earlier test may have left, so the final text check can pass only through this
  // share.
  QGuiApplication::clipboard()->clear();
  const QByteArray png("\x89PNG fake bytes");
  // waitFor runs an event loop until the task is done. The result tells whether the text was
  // copied, which here happens along with saving the picture.
  const bool copied = QCoro::waitFor(share.share({"the text", "subject", png, "meridale_a.png"}));
  EXPECT_TRUE(copied);
  EXPECT_EQ(suggested, "meridale_a.png");
  QFile saved(folder.filePath("meridale_a.png"));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), png);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "the text");
}

TEST(DesktopShareTest, GivingUpSavesAndCopiesNothing) {
  // An empty path stands for a cancelled dialog. The share then returns false and leaves the
  // clipboard as it was.
  DesktopShare share(answering([](const QString&) { return QString(); }));
  QGuiApplication::clipboard()->setText("before");
  EXPECT_FALSE(QCoro::waitFor(share.share({"the text", "subject", QByteArray("png"), "x.png"})));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
  // A folder that cannot be written is an error, not a silent success.
  DesktopShare broken(
      answering([](const QString&) { return QStringLiteral("/nonexistent-folder/x.png"); }));
  bool threw = false;
  // The coroutine receives `share` and `threw` as parameters, so its frame holds the references
  // itself; both locals outlive the wait.
  QCoro::waitFor([](DesktopShare& share, bool& threw) -> QCoro::Task<void> {
    try {
      auto sharing = share.share({"", "", QByteArray("png"), "x.png"});
      // An exception raised in the share task is rethrown at this await, so the await has to be
      // inside the try block. Only a std::runtime_error sets the flag.
      co_await std::move(sharing);
    } catch (const std::runtime_error&) {
      threw = true;
    }
  }(broken, threw));
  EXPECT_TRUE(threw);
}

}  // namespace
}  // namespace meridale
