#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QQuickWindow>

#include <memory>

#include <home/time_control_reminder.h>

#include "main/program.h"

namespace meridale {
namespace {

// What a started program leaves with the views does not outlive it: the "Set Reminder"
// neighbours are gone once it has ended.
TEST(ProgramShutdownTest, TheHooksItInstalledAreClearedWhenItEnds) {
  QQmlEngine engine;
  QQuickWindow window;
  auto program = std::make_unique<Program>(engine, window);
  SetReminderHooks hooks;
  hooks.myEntityId = [] { return std::optional<std::string>("me"); };
  SetReminderHooks::setDefault(std::move(hooks));

  program.reset();

  EXPECT_FALSE(SetReminderHooks::defaultHooks().myEntityId);
  EXPECT_FALSE(SetReminderHooks::defaultHooks().showSheet);
}

}  // namespace
}  // namespace meridale
