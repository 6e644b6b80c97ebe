#include <gtest/gtest.h>

#include <memory>

#include <core/location/timezone_model.h>

#include "l10n/localization_scope.h"
#include "l10n/localizations_delegate.h"
#include "search/location_selector_field_state.h"

namespace meridale {
namespace {

LocationValue zone(const char* id) {
  return LocationValue(std::make_shared<TimezoneModel>(id));
}

TEST(LocationSelectorFieldStateTest, TextFollowsTheLocationOrTheGivenText) {
  LocationSelectorFieldState field;
  field.classBegin();
  field.setLocation(zone("America/New_York"));
  field.setInitialSearchText("Big Apple");
  field.componentComplete();
  // A given text wins, and passes the check without a location.
  EXPECT_EQ(field.text(), "Big Apple");

  LocationSelectorFieldState plain;
  plain.setLocation(zone("America/Argentina/Buenos_Aires"));
  EXPECT_EQ(plain.text(), "America/Argentina/Buenos Aires");
  // An equal location keeps the text, even with another given text; another one replaces it.
  plain.setInitialSearchText("ignored");
  plain.setLocation(zone("America/Argentina/Buenos_Aires"));
  EXPECT_EQ(plain.text(), "America/Argentina/Buenos Aires");
  plain.setInitialSearchText("");
  plain.setLocation(zone("Europe/Oslo"));
  EXPECT_EQ(plain.text(), "Europe/Oslo");
}

TEST(LocationSelectorFieldStateTest, BlankTextFailsTheCheck) {
  // The field reads its texts from the scope above it, as under the program's root.
  LocalizationScope english{appLocalizationsDelegates()};
  english.setLocale(AppLocale("en"));
  LocationSelectorFieldState field;
  field.setParent(&english);
  EXPECT_EQ(field.validationError(), "Please select a location");
  for (const char* text : {"", "   ", "\t"})
    EXPECT_EQ(field.validate(text), "Please select a location") << text;
  EXPECT_EQ(field.validate("Oslo"), "");
  EXPECT_EQ(field.hint(), "Select a location");
}

}  // namespace
}  // namespace meridale
