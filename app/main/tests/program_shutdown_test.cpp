#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QQuickWindow>

#include <memory>

#include <onboarding/onboarding_context.h>
#include <settings/settings_context.h>

#include "main/program.h"

namespace meridale {
namespace {

// What a started program leaves with the pages does not outlive it: the settings and first-run
// pages' services are gone once it has ended.
TEST(ProgramShutdownTest, TheServicesItGaveThePagesAreWithdrawnWhenItEnds) {
  QQmlEngine engine;
  QQuickWindow window;
  auto program = std::make_unique<Program>(engine, window);
  SettingsContext::Services settings;
  settings.playTick = [](double) {};
  SettingsContext::instance()->setServices(std::move(settings));
  OnboardingContext::Services onboarding;
  onboarding.hasServerConfigs = [] { return true; };
  OnboardingContext::instance()->setServices(std::move(onboarding));

  program.reset();

  EXPECT_FALSE(SettingsContext::instance()->services().playTick);
  EXPECT_FALSE(OnboardingContext::instance()->services().hasServerConfigs);
}

}  // namespace
}  // namespace meridale
