// The program as a desktop citizen: reminders that follow whoever signs in, and the update check
// a user asks for.
#include <chrono>

#include "journey.h"

namespace meridale::journeys {
namespace {

using DesktopCitizenJourney = Journey;

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool wasShown(FakeNotifications& notifications, const QString& summary) {
  for (const auto& shown : notifications.shown()) {
    if (shown.summary == summary) return true;
  }
  return false;
}

TEST_F(DesktopCitizenJourney, AReminderFromAnotherDeviceFiresAfterAFirstRunSignIn) {
  // The program starts signed out and the user signs in during the run.
  const JourneyUser ada = reachHome();
  ASSERT_FALSE(HasFatalFailure());
  // Set on another device now, for twenty seconds from now.
  const std::int64_t fireAt = nowMs() + 20'000;
  writeDocument("reminders/remoteReminder0001", Json{{"id", "remoteReminder0001"},
                                                     {"userId", ada.uid},
                                                     {"entityId", nullptr},
                                                     {"title", "Call Lisbon"},
                                                     {"note", nullptr},
                                                     {"targetAtMs", fireAt},
                                                     {"leadMinutes", nullptr},
                                                     {"fireAtMs", fireAt},
                                                     {"displayTimeZone", "Europe/Lisbon"},
                                                     {"status", "pending"},
                                                     {"kind", "notification"},
                                                     {"recurrence", nullptr},
                                                     {"cloudEnabled", true},
                                                     {"scheduledLocallyBy", Json::array()},
                                                     {"createdAtMs", nowMs()}});
  // The reminders of whoever signed in are followed from then on: it fires on time.
  ASSERT_TRUE(waitFor([&] { return wasShown(notifications(), "Call Lisbon"); }, 120'000))
      << "the reminder never fired";
  EXPECT_GE(nowMs(), fireAt);
  shot("fired");
}

TEST_F(DesktopCitizenJourney, CheckingForUpdatesWithoutAFeedSaysSo) {
  reachHome();
  ASSERT_FALSE(HasFatalFailure());
  key(Qt::Key_U, Qt::AltModifier);
  ASSERT_TRUE(waitFor([&] {
    return wasShown(notifications(),
                    "This build has no update feed set, so it cannot check for updates.");
  })) << "nothing told";
  shot("no-feed");
}

}  // namespace
}  // namespace meridale::journeys
