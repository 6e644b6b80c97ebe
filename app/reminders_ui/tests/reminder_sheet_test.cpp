/*
 * Tests the logic behind the reminder sheet without a window, with the clock fixed at 09:00 in New
 * York. A picked moment, a place and perhaps an existing reminder go into the logic, which works
 * out the target, the fire time, the titles and the request to save; free functions turn a stored
 * reminder into labels and rows. The later fixture sends such a request through the reminders
 * service and then reads its list and queue. The fake clock decides what has passed, and the
 * viewer's zone is Paris.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <core/location/timezone_model.h>
#include <core/time/world_map.h>
#include <records_testing/fake_clock.h>
#include <test_support/run_task.h>

#include "reminders_fixture.h"
#include "reminders_ui/reminder_texts.h"
#include "reminders_ui/set_reminder_sheet_logic.h"

namespace meridale {
namespace {

using namespace std::chrono_literals;
using testing::runTaskFor;

// 2027-01-15 09:00 in New York (14:00 UTC).
constexpr std::int64_t kNow = 1'800'000'000'000 + 6 * 3600'000;

ZoneLocationPtr zone(const char* name) {
  return WorldMap::getLocation(name);
}

// Reads the wall clock of the named zone, not of the machine, in the year of kNow. Seconds are
// zero, so results compare exactly with targets cut to the minute.
TimePoint local(const char* zoneName, int month, int day, int hour, int minute) {
  return zone(zoneName)->toInstant(LocalDateTime{2027, month, day, hour, minute, 0, 0});
}

Entity entity(const std::string& id, std::optional<std::string> name, const char* zoneName) {
  Privacy privacy;
  privacy.owner = "u1";
  Entity::Fields fields;
  fields.id = id;
  fields.name = std::move(name);
  fields.userLocation = std::make_shared<const TimezoneModel>(zoneName);
  return Entity(std::move(privacy), std::move(fields));
}

// The target is 17:00 UTC whatever zone is passed; the zone changes only how it is shown, 12:00 in
// New York but 02:00 on the 16th in Tokyo. A lead of 15 fires at 16:45 UTC, while 0 and no lead
// both fire at the target.
Reminder reminder(std::optional<std::string> entityId, std::string zoneName,
                  std::optional<std::int64_t> lead = std::nullopt, bool cloud = true) {
  Reminder::Fields fields;
  fields.id = "r1";
  fields.userId = "u1";
  fields.entityId = std::move(entityId);
  fields.title = "Call mum";
  fields.targetAtMs = kNow + 3 * 3600'000;  // 12:00 in New York
  fields.leadMinutes = lead;
  fields.fireAtMs = fields.targetAtMs - lead.value_or(0) * 60'000;
  fields.displayTimeZone = std::move(zoneName);
  fields.cloudEnabled = cloud;
  return Reminder(std::move(fields));
}

class SheetLogicTest : public ::testing::Test {
 protected:
  // place is the zone in which the moment is read; the viewer's zone stays Paris. A test that
  // changes me or the clock does so before this call, which hands both on.
  SetReminderSheetLogic sheet(TimePoint moment, std::optional<Entity> forEntity,
                              const char* place = "America/New_York",
                              std::optional<Reminder> existing = std::nullopt) {
    SetReminderArgs args{ZonedTime{moment, zone(place)}, zone("Europe/Paris"), std::move(forEntity),
                         std::move(existing)};
    return SetReminderSheetLogic(std::move(args), me, ReminderTextFormats::english(true), true,
                                 clock);
  }

  FakeClock clock = FakeClock::atMillis(kNow);
  std::optional<Entity> me = entity("me", "Me", "Europe/Paris");
  Entity office = entity("office", "Office", "America/New_York");
};

// The fire time, not just the target, has to lie strictly after now. At 09:00, a 09:30 target with
// an hour's lead would fire at 08:30, so it moves to tomorrow. A 10:01 target with the same lead
// fires at 09:01 and stays today.
TEST_F(SheetLogicTest, TargetIsTheNextOccurrenceWhoseFireTimeIsAhead) {
  struct Case {
    const char* name;
    TimePoint picked;
    ReminderLeadTime lead;
    TimePoint target;
    bool rolled;
  };
  const char* ny = "America/New_York";
  const Case cases[] = {
      {"08:00 where it is 09:00: tomorrow", local(ny, 1, 15, 8, 0), ReminderLeadTime::exact,
       local(ny, 1, 16, 8, 0), true},
      {"exactly now counts as passed", local(ny, 1, 15, 9, 0), ReminderLeadTime::exact,
       local(ny, 1, 16, 9, 0), true},
      {"later today stays", local(ny, 1, 15, 10, 0), ReminderLeadTime::fiveMinutes,
       local(ny, 1, 15, 10, 0), false},
      {"ahead, but its lead time already passed: tomorrow", local(ny, 1, 15, 9, 30),
       ReminderLeadTime::oneHour, local(ny, 1, 16, 9, 30), true},
      {"lead time ending just after now stays", local(ny, 1, 15, 10, 1), ReminderLeadTime::oneHour,
       local(ny, 1, 15, 10, 1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto logic = sheet(c.picked, office);
    // The lead is set after the sheet is built, so the rollover has to follow the current lead and
    // not only the picked time.
    logic.setLeadTime(c.lead);
    ASSERT_TRUE(logic.targetAt());
    EXPECT_EQ(logic.targetAt()->instant, c.target);
    EXPECT_EQ(logic.rolledToTomorrow(), c.rolled);
    EXPECT_EQ(*logic.fireAt(), c.target - std::chrono::minutes(c.lead.minutes().value_or(0)));
    EXPECT_GT(*logic.fireAt(), clock.now());
  }
}

// Seconds are cut off, not rounded: 11:03:59.999 becomes 11:03:00. In Kathmandu it is 19:45 now,
// so 23:59 is still ahead on the same day and no rollover is expected.
TEST_F(SheetLogicTest, AReminderIsSetForTheStartOfTheMinuteItNames) {
  // Moments carry the seconds of the clock they were taken from (now, a sunrise on a slider).
  struct Case {
    const char* place;
    int hour, minute, second, millisecond;
  };
  const Case cases[] = {
      {"America/New_York", 11, 3, 40, 250},
      {"America/New_York", 11, 3, 59, 999},
      {"Asia/Kathmandu", 23, 59, 30, 0},  // +05:45
      {"America/New_York", 11, 4, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.place) + " " + std::to_string(c.minute) + ":" +
                 std::to_string(c.second));
    const auto place = zone(c.place);
    const TimePoint moment =
        place->toInstant(LocalDateTime{2027, 1, 15, c.hour, c.minute, c.second, c.millisecond});
    const TimePoint minute = place->toInstant(LocalDateTime{2027, 1, 15, c.hour, c.minute, 0, 0});
    auto logic = sheet(moment, office, c.place);
    EXPECT_EQ(logic.pickedTime().instant, minute);
    ASSERT_TRUE(logic.saveRequest("", ""));
    EXPECT_EQ(logic.saveRequest("", "")->target.instant, minute);
    EXPECT_FALSE(logic.rolledToTomorrow());

    // A moment chosen on a card is taken to its minute as well.
    logic.onTimeChanged(place->at(moment + 2h), std::nullopt, "Call");
    EXPECT_EQ(logic.pinnedInstant(), minute + 2h);
    logic.setLeadTime(ReminderLeadTime::fiveMinutes);
    EXPECT_EQ(*logic.fireAt(), minute + 2h - 5min);
  }
}

// The rollover moves the calendar day and keeps 08:00 on the wall. That is 13:00 UTC on the 13th
// but 12:00 UTC on the 14th; adding a flat 24 hours would land on 09:00.
TEST_F(SheetLogicTest, RolloverKeepsTheWallClockTimeAcrossADaylightSavingChange) {
  // New York moves its clocks forward on 14 March 2027.
  clock.set(local("America/New_York", 3, 13, 9, 0));
  auto logic = sheet(local("America/New_York", 3, 13, 8, 0), office);
  EXPECT_EQ(logic.targetAt()->instant, local("America/New_York", 3, 14, 8, 0));
  EXPECT_EQ(logic.targetAt()->instant - logic.pickedTime().instant, 23h);
}

// The lead comes off the New York target first, 10:00 to 09:45, and the result is then read in
// Paris, six hours ahead.
TEST_F(SheetLogicTest, FireTimeIsShownInTheViewersZone) {
  auto logic = sheet(local("America/New_York", 1, 15, 10, 0), office);
  logic.setLeadTime(ReminderLeadTime::fifteenMinutes);
  EXPECT_EQ(logic.fireAtText(), "15:45");  // 09:45 in New York
  EXPECT_EQ(logic.formats().l10n.remindersFiresAt(logic.fireAtText()), "Fires at 15:45 your time.");
}

// The title reads the time in the sheet's place, not in the viewer's zone, where it is 20:30. A
// name made of spaces counts as no name.
TEST_F(SheetLogicTest, DefaultTitleNamesTheSheetsEntity) {
  struct Case {
    const char* name;
    std::optional<Entity> forEntity;
    const char* title;
  };
  const Case cases[] = {
      {"a named place", office, "It's 14:30 for Office"},
      {"the user's own time", std::nullopt, "It's 14:30 there"},
      {"a place with a blank name", entity("e", "  ", "America/New_York"), "It's 14:30 there"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto logic = sheet(local("America/New_York", 1, 15, 14, 30), c.forEntity);
    EXPECT_EQ(logic.initialTitle(), c.title);
    EXPECT_EQ(logic.lastDefaultTitle(), c.title);
  }
  // Editing keeps the reminder's own title and values.
  auto edit = sheet(local("America/New_York", 1, 15, 14, 30), office, "America/New_York",
                    reminder("office", "America/New_York", 15, false));
  EXPECT_EQ(edit.initialTitle(), "Call mum");
  // An edit still works out a default title, from the moment given to the sheet: the reminder's
  // own target is 12:00, not 14:30.
  EXPECT_EQ(edit.lastDefaultTitle(), "It's 14:30 for Office");
  EXPECT_EQ(edit.leadTime(), ReminderLeadTime::fifteenMinutes);
  EXPECT_FALSE(edit.sendToAllDevices());
}

// The third argument is the text now in the title field. While it equals the last default, the
// change carries a new default; once the user has typed something else, refreshedTitle stays empty
// and the text is left alone.
TEST_F(SheetLogicTest, MovingTheTimeRefreshesOnlyAnUntouchedDefaultTitle) {
  auto logic = sheet(local("America/New_York", 1, 15, 14, 30), office);
  const auto later = zone("Europe/Paris")->at(local("America/New_York", 1, 15, 16, 0));

  auto change = logic.onTimeChanged(later, me, logic.initialTitle());
  ASSERT_TRUE(change.refreshedTitle);
  EXPECT_EQ(*change.refreshedTitle, "It's 16:00 for Office");  // still read in the place's zone
  EXPECT_EQ(logic.pinnedEntity(), me);
  EXPECT_EQ(logic.pickedTime().location->name(), "America/New_York");

  const auto evening = zone("Europe/Paris")->at(local("America/New_York", 1, 15, 18, 0));
  change = logic.onTimeChanged(evening, std::nullopt, "Stand-up");
  EXPECT_FALSE(change.refreshedTitle);
  EXPECT_EQ(logic.pinnedInstant(), evening.instant);
  EXPECT_EQ(logic.pinnedEntity(), me);  // no focal entity keeps the last one

  // A card that clears the instant gets the pinned one back.
  change = logic.onTimeChanged(std::nullopt, std::nullopt, "Stand-up");
  // restore pairs the pinned moment with the pinned entity, so the controls can be put back; the
  // pin itself does not change.
  ASSERT_TRUE(change.restore);
  EXPECT_EQ(change.restore->first.instant, evening.instant);
  EXPECT_EQ(change.restore->second, me);
  EXPECT_EQ(logic.pinnedInstant(), evening.instant);
}

// The user's entity has to be reset before sheet(), which passes it on. The viewer's zone comes
// from the sheet's arguments and not from that entity, so the controls still get Paris and a
// request can still be made.
TEST_F(SheetLogicTest, WorksWithoutTheUsersOwnEntity) {
  me.reset();
  auto logic = sheet(local("America/New_York", 1, 15, 14, 30), std::nullopt);
  EXPECT_FALSE(logic.pinnedEntity());
  const auto controls = logic.initialControls();
  EXPECT_FALSE(controls.focalEntity);
  EXPECT_EQ(controls.myLocation->name(), "Europe/Paris");
  ASSERT_TRUE(controls.customDateTime);
  EXPECT_EQ(controls.customDateTime->instant, local("America/New_York", 1, 15, 14, 30));
  EXPECT_EQ(logic.initialTitle(), "It's 14:30 there");
  const auto request = logic.saveRequest("", "");
  ASSERT_TRUE(request);
  EXPECT_FALSE(request->entityId);
}

// A title of spaces is empty after trimming, so the default replaces it. The target in the request
// is already rolled over: 08:00 has passed, so it names the 16th.
TEST_F(SheetLogicTest, SaveRequestTrimsAndFallsBackToTheDefaultTitle) {
  auto logic = sheet(local("America/New_York", 1, 15, 8, 0), office);
  logic.setLeadTime(ReminderLeadTime::tenMinutes);
  logic.setSendToAllDevices(false);
  auto request = logic.saveRequest("   ", "  bring tea \n");
  ASSERT_TRUE(request);
  EXPECT_EQ(request->title, "It's 08:00 for Office");
  EXPECT_EQ(request->note, "bring tea");
  EXPECT_EQ(request->target.instant, local("America/New_York", 1, 16, 8, 0));
  EXPECT_EQ(request->displayTimeZone, "America/New_York");
  EXPECT_EQ(request->entityId, "office");
  EXPECT_FALSE(request->cloudEnabled);
  EXPECT_EQ(logic.saveRequest(" Call ", "")->title, "Call");
}

// Without an entity id the reminder is about the user, and the viewer's zone wins even over a
// display zone of New York. With an id, a loaded entity gives its zone, and the display zone
// serves when the entity is not loaded. The instant is the reminder's target in each case.
TEST(SetReminderArgsTest, EditIsZonedByEntityThenDisplayZoneThenViewer) {
  const Entity tokyo = entity("t", "Tokyo office", "Asia/Tokyo");
  const auto paris = zone("Europe/Paris");
  struct Case {
    const char* name;
    Reminder reminder;
    std::optional<Entity> entity;
    const char* zone;
  };
  const Case cases[] = {
      {"about the user: the viewer's zone", reminder(std::nullopt, "America/New_York"),
       std::nullopt, "Europe/Paris"},
      {"entity loaded: its zone", reminder("t", "America/New_York"), tokyo, "Asia/Tokyo"},
      {"entity not loaded: the display zone", reminder("t", "America/New_York"), std::nullopt,
       "America/New_York"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto args = SetReminderArgs::forEdit(c.reminder, c.entity, paris);
    EXPECT_EQ(args.moment.location->name(), c.zone);
    EXPECT_EQ(args.moment.instant, c.reminder.targetAt());
    EXPECT_EQ(args.viewerLocation, paris);
    EXPECT_EQ(args.existing, c.reminder);
  }
}

// The label is the last part of the zone name with underscores as spaces; a name without a slash
// stays whole. The suffix brings its own separator and is empty for both 0 and no lead, so it can
// be appended unchecked.
TEST(ReminderTextsTest, ZoneLabelsAndLeadSuffixes) {
  const auto formats = ReminderTextFormats::english();
  EXPECT_EQ(reminderZoneLabel("America/New_York"), "New York");
  EXPECT_EQ(reminderZoneLabel("America/Argentina/Buenos_Aires"), "Buenos Aires");
  EXPECT_EQ(reminderZoneLabel("UTC"), "UTC");
  EXPECT_EQ(reminderLeadSuffix(60, formats), u" \u00B7 1 hour before"_qs);
  EXPECT_EQ(reminderLeadSuffix(15, formats), u" \u00B7 15 minutes before"_qs);
  EXPECT_EQ(reminderLeadSuffix(0, formats), "");
  EXPECT_EQ(reminderLeadSuffix(std::nullopt, formats), "");
}

// All cases show the same instant, 17:00 UTC. Only the named place has its zone spelled out: the
// unnamed one already goes by its zone name, and the other two show the bare time. In Tokyo it is
// past midnight, so the date moves to Saturday.
TEST(ReminderTextsTest, CardNamesAndTargetLines) {
  const auto formats = ReminderTextFormats::english(true);
  const Entity office = entity("office", "Office", "America/New_York");
  const Entity unnamed = entity("unnamed", std::nullopt, "Asia/Tokyo");
  const QString dot = u" \u00B7 "_qs;
  struct Case {
    const char* name;
    Reminder reminder;
    const Entity* entity;
    QString who;
    QString line;
  };
  const Case cases[] = {
      {"about the user", reminder(std::nullopt, "America/New_York"), nullptr, "You",
       "12:00" + dot + "Fri, Jan 15"},
      {"a named place", reminder("office", "America/New_York", 60), &office, "Office",
       "12:00 in New York" + dot + "Fri, Jan 15" + dot + "1 hour before"},
      {"a place without a name", reminder("unnamed", "Asia/Tokyo"), &unnamed, "Asia/Tokyo",
       "02:00" + dot + "Sat, Jan 16"},
      {"a place not loaded", reminder("gone", "UTC", 0), nullptr, "Unknown",
       "17:00" + dot + "Fri, Jan 15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reminderEntityName(c.reminder, c.entity, formats), c.who);
    EXPECT_EQ(reminderTargetLine(c.reminder, c.entity, formats), c.line);
  }
}

TEST(ReminderTextsTest, DetailRows) {
  const auto formats = ReminderTextFormats::english(true);
  const auto paris = zone("Europe/Paris");
  const QString dot = u" \u00B7 "_qs;
  const auto rows = reminderDetailRows(reminder("x", "America/New_York", 5, true), *paris, formats);
  const std::vector<ReminderDetailRow> want = {
      {"In New York", "12:00" + dot + "Fri, Jan 15", false},
      {"Your time", "18:00" + dot + "Fri, Jan 15", false},
      {"Notified", "5 minutes before", true},
      {"Delivery", "All devices", false},
  };
  EXPECT_EQ(rows, want);

  // Lead time exact: no "Notified" row. A zone the database lacks: the device's zone.
  WorldMap::setLocalLocation(paris);
  const auto plain =
      reminderDetailRows(reminder("x", "Mars/Olympus_Mons", 0, false), *paris, formats);
  // The local location is shared by the whole process, so it is put back before the ASSERT, which
  // leaves the test at once when it fails.
  WorldMap::setLocalLocation(nullptr);
  ASSERT_EQ(plain.size(), 3u);
  EXPECT_EQ(plain[0].label, "In Olympus Mons");
  EXPECT_EQ(plain[0].value, "18:00" + dot + "Fri, Jan 15");
  EXPECT_EQ(plain[2].value, "This device only");
}

// ---- saving through the service ----

class SheetSaveTest : public SheetLogicTest {
 protected:
  // The request is built here, with the lead as it is now, and goes to the service together with
  // the existing reminder, if there is one. The lambda reads the user when it is called, so
  // resetting auth->user also signs out a sheet that is already built.
  ReminderSaveResult save(SetReminderSheetLogic& logic, const QString& title = "") {
    return runTaskFor(
        saveReminderThrough(service, logic.args().existing, logic.saveRequest(title, ""),
                            [this] { return auth->user.has_value(); }),
        5s);
  }
  std::set<std::string> queuedIds() { return fixture.queuedIds(); }

  // Has to be declared before auth and service, which are initialised from it: members are
  // initialised in the order of their declaration.
  testing::RemindersFixture fixture{clock};
  std::shared_ptr<testing::FakeAuth> auth = fixture.auth;
  std::shared_ptr<RemindersService> service = fixture.service;
};

TEST_F(SheetSaveTest, SavedReminderIsListedAndQueuedAtItsRolledFireTime) {
  auto logic = sheet(local("America/New_York", 1, 15, 8, 0), office);
  logic.setLeadTime(ReminderLeadTime::fiveMinutes);
  const auto result = save(logic, "Stand-up");
  ASSERT_EQ(result.outcome, ReminderSaveOutcome::saved);
  ASSERT_TRUE(result.reminder);
  const Reminder& saved = *result.reminder;
  EXPECT_EQ(saved.targetAt(), local("America/New_York", 1, 16, 8, 0));
  EXPECT_EQ(saved.fireAt(), local("America/New_York", 1, 16, 7, 55));
  EXPECT_EQ(saved.entityId(), "office");
  EXPECT_EQ(saved.displayTimeZone(), "America/New_York");
  ASSERT_EQ(service->reminders().size(), 1u);
  EXPECT_EQ(service->reminders()[0], saved);
  EXPECT_EQ(queuedIds(), std::set<std::string>{saved.id()});

  // An edit moves the same reminder; cancelling takes it out of the list and the queue.
  auto edit = sheet(saved.targetAt(), office, "America/New_York", saved);
  // Dropping the lead moves the fire time from 07:55 to 08:00 and leaves the target. The unchanged
  // id makes this an update and not a second reminder.
  edit.setLeadTime(ReminderLeadTime::exact);
  const auto updated = save(edit, edit.initialTitle());
  ASSERT_EQ(updated.outcome, ReminderSaveOutcome::saved);
  EXPECT_EQ(updated.reminder->id(), saved.id());
  EXPECT_EQ(updated.reminder->title(), "Stand-up");
  EXPECT_EQ(updated.reminder->fireAt(), saved.targetAt());
  runTaskFor(service->cancelReminder(saved.id()), 5s);
  EXPECT_TRUE(service->reminders().empty());
  EXPECT_TRUE(queuedIds().empty());
}

// The user signs out after the sheet is built, so the check has to happen at the save. Both
// failures have a message; saved has none.
TEST_F(SheetSaveTest, ASaveWithoutAReminderSaysWhy) {
  auto logic = sheet(local("America/New_York", 1, 15, 10, 0), office);
  auth->user.reset();
  const auto signedOut = save(logic);
  EXPECT_EQ(signedOut.outcome, ReminderSaveOutcome::signedOut);
  EXPECT_EQ(logic.messageFor(signedOut.outcome), "You are signed out. Sign in to save reminders.");
  EXPECT_TRUE(service->reminders().empty());

  // No request (no upcoming time) is refused before the service is asked.
  const auto none = runTaskFor(saveReminderThrough(service, std::nullopt, std::nullopt, {}), 5s);
  EXPECT_EQ(none.outcome, ReminderSaveOutcome::noUpcomingTime);
  EXPECT_FALSE(logic.messageFor(none.outcome).isEmpty());
  EXPECT_TRUE(logic.messageFor(ReminderSaveOutcome::saved).isEmpty());
}

// Ahead means strictly after now: a reminder firing at kNow itself is left out. b and a fire at
// the same moment and keep the order of the list, not that of their ids. The cancelled one is
// dropped although its time is still ahead.
TEST(UpcomingRemindersTest, KeepsPendingOnesStillAheadInOrder) {
  const FakeClock clock = FakeClock::atMillis(kNow);
  auto with = [](const char* id, std::int64_t fireAt, ReminderStatus status) {
    Reminder::Fields fields;
    fields.id = id;
    fields.fireAtMs = fireAt;
    fields.targetAtMs = fireAt;
    fields.status = status;
    return Reminder(std::move(fields));
  };
  const std::vector<Reminder> list = {
      with("fired", kNow - 1, ReminderStatus::pending), with("now", kNow, ReminderStatus::pending),
      with("b", kNow + 5, ReminderStatus::pending), with("a", kNow + 5, ReminderStatus::pending),
      with("cancelled", kNow + 9, ReminderStatus::cancelled)};
  std::vector<std::string> ids;
  for (const auto& r : upcomingReminders(list, clock)) ids.push_back(r.id());
  // The outer parentheses keep the comma inside the braces from being read as a separator of macro
  // arguments.
  EXPECT_EQ(ids, (std::vector<std::string>{"b", "a"}));
}

}  // namespace
}  // namespace meridale
