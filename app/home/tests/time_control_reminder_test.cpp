/*
 * Runs the reminder flow once per table row, with the permission check, the sheet and the user's
 * own entity id replaced by lambdas. The rows fix when the sheet opens, which takes both a pinned
 * moment and permission, and which entity it carries: the given one before the store's, and none
 * if the given one is the user's own.
 */
#include "home/time_control_reminder.h"

#include <gtest/gtest.h>

#include <core/location/timezone_model.h>
#include <test_support/run_task.h>

namespace meridale {
namespace {

Entity entityIn(const std::string& id, const std::string& zone) {
  Privacy privacy;
  privacy.owner = "u1";
  Entity::Fields fields;
  fields.id = id;
  fields.userLocation = std::make_shared<const TimezoneModel>(zone);
  return Entity(std::move(privacy), std::move(fields));
}

TEST(SetReminderTest, OpensTheSheetOnlyForAPinnedAllowedMoment) {
  // In wantSheet, nullopt means that no sheet opens, while an empty string means a sheet without
  // an entity.
  struct Case {
    const char* name;
    bool pinned;
    bool allowed;
    std::optional<std::string> given;      // the bar's own entity
    std::optional<std::string> wantSheet;  // entity id in the sheet; "" for none
  };
  const std::vector<Case> cases = {
      {"live: nothing", false, true, std::nullopt, std::nullopt},
      {"notifications refused: nothing", true, false, std::nullopt, std::nullopt},
      {"the focal entity", true, true, std::nullopt, "tokyo"},
      {"the page's entity first", true, true, "paris", "paris"},
      {"the user's own place carries no entity", true, true, "me", ""},
  };
  for (const auto& c : cases) {
    QQuickItem context;
    TimeControlsStore store({TimezoneModel("UTC").location(), std::nullopt, std::nullopt});
    if (c.pinned)
      store.setCustomDateTime(TimezoneModel("Asia/Tokyo").location()->at(TimePoint{}),
                              entityIn("tokyo", "Asia/Tokyo"));
    std::optional<SetReminderRequest> opened;
    SetReminderHooks hooks;
    // The lambdas refer to locals of this loop pass, so the task has to finish before the pass
    // ends.
    hooks.ensurePermission = [&](QPointer<QQuickItem>) -> QCoro::Task<bool> {
      co_return c.allowed;
    };
    hooks.showSheet = [&](SetReminderRequest request) -> QCoro::Task<void> {
      opened = request;
      co_return;
    };
    hooks.myEntityId = [] { return std::optional<std::string>("me"); };
    std::optional<Entity> given;
    if (c.given) given = entityIn(*c.given, "Europe/Paris");
    const bool shown =
        testing::runTask(runSetReminder(&context, &store, std::move(given), std::move(hooks)));
    EXPECT_EQ(shown, c.wantSheet.has_value()) << c.name;
    EXPECT_EQ(opened.has_value(), c.wantSheet.has_value()) << c.name;
    if (opened && c.wantSheet) {
      EXPECT_EQ(opened->entity ? opened->entity->id() : "", *c.wantSheet) << c.name;
      // The pinned moment is in Tokyo, yet the user's location must stay the store's UTC.
      EXPECT_EQ(opened->myLocation->name(), "UTC") << c.name;
    }
  }
}

}  // namespace
}  // namespace meridale
