/*
 * Exercises the view scope with two small service structs: ordinary tests install, replace and end
 * scopes, while death tests expect a lookup or a provide() to end the program. The installed scope
 * is shared by the whole process, so each test leaves none behind, through remove() or the scope's
 * destructor.
 */
#include <gtest/gtest.h>

#include <QObject>

#include <functional>
#include <memory>

#include <state/view_scope.h>

namespace meridale {
namespace {

struct ClockViewServices {
  std::shared_ptr<int> settings;
  std::function<void()> tick;
  const char* missing() const {
    // Checked in declaration order: with both members empty, "settings" is reported.
    if (!settings) return "settings";
    if (!tick) return "tick";
    return nullptr;
  }
};

struct SearchViewServices {
  std::function<int()> places;
  const char* missing() const { return places ? nullptr : "places"; }
};

ClockViewServices complete() {
  return {std::make_shared<int>(24), [] {}};
}

TEST(ViewScopeTest, AViewReadsWhatTheInstalledScopeProvides) {
  ViewScope scope;
  scope.provide(complete());
  scope.install();
  QObject view;
  EXPECT_EQ(*viewServices<ClockViewServices>(&view).settings, 24);
  // A test gives its own in place of the program's.
  scope.provide(ClockViewServices{std::make_shared<int>(12), [] {}});
  // The entry is keyed by the struct's type, not by the view, so this overload sees the
  // replacement.
  EXPECT_EQ(*viewServices<ClockViewServices>("ClockWidgetState").settings, 12);
  scope.remove();
  EXPECT_FALSE(scope.installed());
}

TEST(ViewScopeTest, AScopeEndedIsNoLongerInstalled) {
  auto scope = std::make_unique<ViewScope>();
  scope->install();
  EXPECT_TRUE(scope->installed());
  ViewScope other;
  other.install();
  // Only the installed one removes itself.
  scope.reset();
  EXPECT_TRUE(other.installed());
}

using ViewScopeDeathTest = ::testing::Test;

TEST_F(ViewScopeDeathTest, AnEmptyMemberIsNamedWhenProvided) {
  ViewScope scope;
  EXPECT_DEATH(scope.provide(ClockViewServices{std::make_shared<int>(24), {}}),
               "ClockViewServices::tick is required");
}

TEST_F(ViewScopeDeathTest, ServicesNobodyProvidedNameTheViewThatAsked) {
  ViewScope scope;
  scope.provide(complete());
  scope.install();
  QObject view;
  view.setObjectName("search");
  // The message takes the class name from the meta-object, so the object name "search" does not
  // appear.
  EXPECT_DEATH(viewServices<SearchViewServices>(&view),
               "QObject needs meridale::.*SearchViewServices, which the installed view scope "
               "does not provide");
  scope.remove();
}

TEST_F(ViewScopeDeathTest, AViewMadeWithoutAScopeSaysWhatItNeeded) {
  // current() checks for an installed scope before get() looks for the type, which decides the
  // message.
  EXPECT_DEATH(viewServices<ClockViewServices>("EntityCardState"),
               "EntityCardState was made while no view scope is installed; it needs "
               "meridale::.*ClockViewServices");
}

}  // namespace
}  // namespace meridale
