// Compiled into every test program that links app_qml_testing: their views find inert
// services unless a test gives its own.
#include "qml_testing/test_view_scope.h"

#include <gtest/gtest.h>

#include <memory>

#include "qml_testing/inert_view_services.h"

namespace meridale::testing {

namespace {

// Made once the application object is, ended while it still is.
std::unique_ptr<InertViewScope>& inert() {
  static std::unique_ptr<InertViewScope> scope;
  return scope;
}

InertViewScope& made() {
  if (!inert()) inert() = std::make_unique<InertViewScope>();
  return *inert();
}

class InertViewScopeEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override { made(); }
  void TearDown() override { inert().reset(); }
};

[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new InertViewScopeEnvironment);

}  // namespace

ViewScope& testViewScope() {
  return made().scope();
}

Box& inertSettingsBox() {
  return made().settings();
}

TimeViewServices inertTimeViewServices() {
  return made().time();
}

void restoreInertViewServices() {
  made().restore();
}

}  // namespace meridale::testing
