/*
 * Checks how a Reminder is read from JSON, written, compared and copied, and what it derives from
 * its stored numbers. The JSON tests run tables through fromJson and compare the dump, or the
 * class and key of the DecodingError. The others build reminders from Reminder::Fields and check
 * the lead time, the upcoming test, the fire instant and the display location. Fire time, target
 * time and lead minutes are stored separately, and the tests expect each to be kept as given.
 */
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include <core/model/reminder.h>
#include <core/time/world_map.h>
#include <records_testing/fake_clock.h>

namespace meridale {
namespace {

// Holds only the keys a reminder cannot be read without. The first table shows the defaults filled
// in around them, and the failure table damages one key at a time.
const char* kRequired =
    R"({"id":"r1","userId":"u1","title":"Call","targetAtMs":1000,"fireAtMs":1000,)"
    R"("displayTimeZone":"Europe/Paris","createdAtMs":5})";

// Fixes all but the two values that isUpcoming and fireAt depend on, status and fire time.
Reminder make(ReminderStatus status, std::int64_t fireAtMs) {
  return Reminder({.id = "r",
                   .userId = "u",
                   .title = "t",
                   .fireAtMs = fireAtMs,
                   .displayTimeZone = "UTC",
                   .status = status});
}

// The first row shows the defaults for absent keys and the third shows that an explicit null gives
// the same ones. In the second, 12.9 becomes 12 and -2.5 becomes -2, not -3, and an unknown zone
// name is kept as text, since zones are looked up only for display.
TEST(ReminderJsonTest, ReadsDefaultsAndNumbersAndWritesEveryKeyInOrder) {
  const struct {
    std::string in;
    const char* out;
  } cases[] = {
      {kRequired,
       R"({"id":"r1","userId":"u1","entityId":null,"title":"Call","note":null,"targetAtMs":1000,)"
       R"("leadMinutes":null,"fireAtMs":1000,"displayTimeZone":"Europe/Paris","status":"pending",)"
       R"("kind":"notification","recurrence":null,"cloudEnabled":true,"scheduledLocallyBy":[],)"
       R"("createdAtMs":5})"},
      // Numbers truncate toward zero; a stored fire time is never recomputed.
      {R"({"id":"r1","userId":"u1","entityId":"e1","title":"Call","note":"n","targetAtMs":12.9,)"
       R"("leadMinutes":-2.5,"fireAtMs":99,"displayTimeZone":"Nowhere/Else","status":"fired",)"
       R"("kind":"alarm","recurrence":{"every":"day","n":[1,2]},"cloudEnabled":false,)"
       R"("scheduledLocallyBy":["d1","d2"],"createdAtMs":5.5})",
       R"({"id":"r1","userId":"u1","entityId":"e1","title":"Call","note":"n","targetAtMs":12,)"
       R"("leadMinutes":-2,"fireAtMs":99,"displayTimeZone":"Nowhere/Else","status":"fired",)"
       R"("kind":"alarm","recurrence":{"every":"day","n":[1,2]},"cloudEnabled":false,)"
       R"("scheduledLocallyBy":["d1","d2"],"createdAtMs":5})"},
      {R"({"id":"r1","userId":"u1","title":"Call","targetAtMs":1000,"fireAtMs":1000,)"
       R"("displayTimeZone":"UTC","createdAtMs":5,"leadMinutes":5.0,"status":null,"kind":null,)"
       R"("cloudEnabled":null,"scheduledLocallyBy":null,"recurrence":null})",
       R"({"id":"r1","userId":"u1","entityId":null,"title":"Call","note":null,"targetAtMs":1000,)"
       R"("leadMinutes":5,"fireAtMs":1000,"displayTimeZone":"UTC","status":"pending",)"
       R"("kind":"notification","recurrence":null,"cloudEnabled":true,"scheduledLocallyBy":[],)"
       R"("createdAtMs":5})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    const Reminder reminder = Reminder::fromJson(Json::parse(c.in));
    EXPECT_EQ(reminder.toJson().dump(), c.out);
    // Reading the written form must give an equal reminder, so the filled-in defaults and
    // truncated numbers are stable from the first write on.
    EXPECT_EQ(Reminder::fromJson(reminder.toJson()), reminder);
  }
}

// A null in the value column removes the key, so for id, title and fireAtMs the row tests absence.
// Text is not converted: "1000" is refused as a number and "true" as a flag. One wrong element, as
// in the list holding "d1" and 2, fails the whole list.
TEST(ReminderJsonTest, FirstFailingKeyIsNamed) {
  const struct {
    const char* key;
    Json value;  // null erases the key
    const char* failingKey;
  } cases[] = {
      {"id", nullptr, "id"},
      {"userId", 3, "userId"},
      {"title", nullptr, "title"},
      {"targetAtMs", "1000", "targetAtMs"},
      {"fireAtMs", nullptr, "fireAtMs"},
      {"displayTimeZone", false, "displayTimeZone"},
      {"createdAtMs", Json::array(), "createdAtMs"},
      {"leadMinutes", "5", "leadMinutes"},
      {"entityId", 1, "entityId"},
      {"note", Json::object(), "note"},
      {"status", "done", "status"},
      {"status", 1, "status"},
      {"kind", "alert", "kind"},
      {"recurrence", "daily", "recurrence"},
      {"cloudEnabled", "true", "cloudEnabled"},
      {"scheduledLocallyBy", "d1", "scheduledLocallyBy"},
      {"scheduledLocallyBy", {"d1", 2}, "scheduledLocallyBy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // Each row starts from a fresh copy, so only its own key is wrong.
    Json json = Json::parse(kRequired);
    if (c.value.is_null())
      json.erase(c.key);
    else
      json[c.key] = c.value;
    try {
      Reminder::fromJson(json);
      ADD_FAILURE() << "read without error";
    } catch (const DecodingError& e) {
      EXPECT_EQ(e.className(), "Reminder");
      EXPECT_EQ(e.key(), c.failingKey);
    }
  }
  Json json = Json::parse(kRequired);
  json["status"] = "done";
  try {
    Reminder::fromJson(json);
  } catch (const DecodingError& e) {
    // The message must list the accepted status codes, which the key and class name alone would
    // not tell.
    EXPECT_NE(e.cause().find("pending, fired, cancelled"), std::string::npos) << e.cause();
  }
  // Reading order: the required numbers come before the optional keys.
  json = Json::parse(kRequired);
  json["note"] = 1;
  json.erase("createdAtMs");
  // The inner handler checks the key and then rethrows, so the outer macro still sees the
  // exception. If the read succeeded, the handler would not run, and the macro would report the
  // missing exception.
  EXPECT_THROW(
      try { Reminder::fromJson(json); } catch (const DecodingError& e) {
        EXPECT_EQ(e.key(), "createdAtMs");
        throw;
      },
      DecodingError);
}

// Only exact matches count: 7, 45 and -1 fall back to exact rather than to the nearest member.
// Nothing and 0 both mean exact.
TEST(ReminderLeadTimeTest, MinutesMapToTheFirstMemberThatCarriesThem) {
  const struct {
    std::optional<std::int64_t> minutes;
    ReminderLeadTime lead;
  } cases[] = {
      {std::nullopt, ReminderLeadTime::exact},
      {0, ReminderLeadTime::exact},
      {1, ReminderLeadTime::oneMinute},
      {5, ReminderLeadTime::fiveMinutes},
      {7, ReminderLeadTime::exact},
      {15, ReminderLeadTime::fifteenMinutes},
      {30, ReminderLeadTime::thirtyMinutes},
      {45, ReminderLeadTime::exact},
      {60, ReminderLeadTime::oneHour},
      {-1, ReminderLeadTime::exact},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReminderLeadTime::fromMinutes(c.minutes), c.lead) << c.minutes.value_or(-99);
  }
  // Every member maps back to itself through its minutes.
  for (const auto lead : ReminderLeadTime::values())
    EXPECT_EQ(ReminderLeadTime::fromMinutes(lead.minutes()), lead);
  // Exact carries no minutes rather than 0, so a stored 0 reads as exact but is not what exact
  // gives back.
  EXPECT_EQ(ReminderLeadTime(ReminderLeadTime::exact).minutes(), std::nullopt);

  // The lead time is worked out from the stored minutes: 10 gives tenMinutes.
  Reminder::Fields fields{.leadMinutes = 10};
  EXPECT_EQ(Reminder(fields).leadTime(), ReminderLeadTime::tenMinutes);
}

// The comparison is strict: at 1,000,000 a reminder due at that very millisecond is no longer
// upcoming, while one due at 1,000,001 is. A fired or cancelled reminder is not upcoming however
// late its time.
TEST(ReminderTest, UpcomingOnlyWhenPendingAndFiringAfterThisMillisecond) {
  const FakeClock clock = FakeClock::atMillis(1'000'000);
  const struct {
    ReminderStatus status;
    std::int64_t fireAtMs;
    bool upcoming;
  } cases[] = {
      {ReminderStatus::pending, 1'000'001, true},    {ReminderStatus::pending, 1'000'000, false},
      {ReminderStatus::pending, 999'999, false},     {ReminderStatus::fired, 2'000'000, false},
      {ReminderStatus::cancelled, 2'000'000, false},
  };
  for (const auto& c : cases) EXPECT_EQ(make(c.status, c.fireAtMs).isUpcoming(clock), c.upcoming);
}

TEST(ReminderTest, InstantsAndDisplayLocation) {
  // The instant counts whole milliseconds, so 1500 comes back unchanged.
  EXPECT_EQ(make(ReminderStatus::pending, 1500).fireAt().time_since_epoch().count(), 1500);
  // The range is the date converter's: the lowest bound itself is accepted, and one millisecond
  // above the highest throws out_of_range.
  EXPECT_NO_THROW(make(ReminderStatus::pending, -8'640'000'000'000'000).fireAt());
  EXPECT_THROW(make(ReminderStatus::pending, 8'640'000'000'000'001).fireAt(), std::out_of_range);

  Reminder::Fields fields{.displayTimeZone = "Asia/Tokyo"};
  EXPECT_EQ(Reminder(fields).displayLocation()->name(), "Asia/Tokyo");
  // A zone name that cannot be found gives the local location instead of an error, so a reminder
  // with a bad stored zone can still be displayed.
  for (const char* unknown : {"Nowhere/Else", "", "../../etc/passwd"}) {
    fields.displayTimeZone = unknown;
    EXPECT_EQ(Reminder(fields).displayLocation(), WorldMap::localLocation()) << unknown;
  }
}

// An edit may change the title, note, times, zone and cloud flag. Identity, status, kind,
// recurrence, the scheduling list and the creation time carry over, so an edited reminder that has
// fired stays fired.
TEST(ReminderTest, CopyWithReplacesTheEditableFieldsAndHonoursTheClearFlags) {
  const Reminder base({.id = "r",
                       .userId = "u",
                       .entityId = "e",
                       .title = "t",
                       .note = "old",
                       .targetAtMs = 100,
                       .leadMinutes = 5,
                       .fireAtMs = 80,
                       .displayTimeZone = "UTC",
                       .status = ReminderStatus::fired,
                       .kind = ReminderKind::alarm,
                       .recurrence = Json{{"x", 1}},
                       .cloudEnabled = true,
                       .scheduledLocallyBy = {"d"},
                       .createdAtMs = 1});
  // The fire time is given along with the target and is not derived from it: 190 stays 190
  // although the "replace" row sets a lead of 10 minutes before a target of 200.
  const Reminder::Changes edit{.title = "T",
                               .targetAtMs = 200,
                               .fireAtMs = 190,
                               .displayTimeZone = "Asia/Tokyo",
                               .cloudEnabled = false};
  // Since an empty value means "keep", emptying a field needs a separate flag. When both a value
  // and the flag are given, the flag wins.
  const struct {
    const char* what;
    std::optional<std::string> note;
    bool clearNote;
    std::optional<std::int64_t> lead;
    bool clearLead;
    std::optional<std::string> wantNote;
    std::optional<std::int64_t> wantLead;
  } cases[] = {
      {"keep", std::nullopt, false, std::nullopt, false, "old", 5},
      {"replace", "new", false, 10, false, "new", 10},
      {"clear wins over a given value", "new", true, 10, true, std::nullopt, std::nullopt},
      {"clear", std::nullopt, true, std::nullopt, true, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts from a copy of the common edit, so a row's note and lead do not carry over to the
    // next row.
    Reminder::Changes changes = edit;
    changes.note = c.note;
    changes.clearNote = c.clearNote;
    changes.leadMinutes = c.lead;
    changes.clearLeadMinutes = c.clearLead;
    const Reminder copy = base.copyWith(changes);
    EXPECT_EQ(copy.note(), c.wantNote);
    EXPECT_EQ(copy.leadMinutes(), c.wantLead);
    EXPECT_EQ(copy.title(), "T");
    EXPECT_EQ(copy.targetAtMs(), 200);
    EXPECT_EQ(copy.fireAtMs(), 190);
    EXPECT_EQ(copy.displayTimeZone(), "Asia/Tokyo");
    EXPECT_FALSE(copy.cloudEnabled());
    EXPECT_EQ(copy.id(), "r");
    EXPECT_EQ(copy.userId(), "u");
    EXPECT_EQ(copy.entityId(), "e");
    EXPECT_EQ(copy.status(), ReminderStatus::fired);
    EXPECT_EQ(copy.kind(), ReminderKind::alarm);
    EXPECT_EQ(copy.recurrence(), base.recurrence());
    EXPECT_EQ(copy.scheduledLocallyBy(), base.scheduledLocallyBy());
    EXPECT_EQ(copy.createdAtMs(), 1);
  }
}

// Key order inside the object does not matter and 1 equals 1.0, but the order within an array
// does: [1,2] differs from [2,1].
TEST(ReminderTest, RecurrenceComparesByContent) {
  Reminder::Fields a{.id = "r", .recurrence = Json::parse(R"({"a":1,"b":[1,2]})")};
  Reminder::Fields b{.id = "r", .recurrence = Json::parse(R"({"b":[1,2],"a":1.0})")};
  EXPECT_EQ(Reminder(a), Reminder(b));
  // Because these two are equal, the hash must not be taken from the written text, where key order
  // and 1.0 would make them differ.
  EXPECT_EQ(Reminder(a).hash(), Reminder(b).hash());
  b.recurrence = Json::parse(R"({"b":[2,1],"a":1})");
  EXPECT_NE(Reminder(a), Reminder(b));
  // Having no recurrence is different from having one, whatever the latter contains.
  b.recurrence.reset();
  EXPECT_NE(Reminder(a), Reminder(b));
}

}  // namespace
}  // namespace meridale
