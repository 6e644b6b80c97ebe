#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QQuickWindow>

#include <memory>

#include <box_store/box_store.h>
#include <home/time_control_reminder.h>
#include <reminders_ui/reminders_view_services.h>

#include "main/program.h"

namespace meridale {
namespace {

// What a started program leaves with the views does not outlive it: the reminder views' box and
// the "Set Reminder" neighbours are gone once it has ended.
TEST(ProgramShutdownTest, TheHooksItInstalledAreClearedWhenItEnds) {
  auto boxes = BoxStore::inMemory();
  QQmlEngine engine;
  QQuickWindow window;
  auto program = std::make_unique<Program>(engine, window);
  RemindersViewServices views;
  views.settings = &boxes->openBox("settings");
  RemindersViewServices::set(std::move(views));
  SetReminderHooks hooks;
  hooks.myEntityId = [] { return std::optional<std::string>("me"); };
  SetReminderHooks::setDefault(std::move(hooks));

  program.reset();

  EXPECT_EQ(RemindersViewServices::current().settings, nullptr);
  EXPECT_FALSE(SetReminderHooks::defaultHooks().myEntityId);
  EXPECT_FALSE(SetReminderHooks::defaultHooks().showSheet);
}

}  // namespace
}  // namespace meridale
