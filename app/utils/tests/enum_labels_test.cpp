/*
 * Checks the labels given to reminder lead times and to the sources of names and photos. A lead
 * time is labelled in two ways: from a catalogue and number format passed in, or from a view whose
 * enclosing scope supplies the locale and a settings box that supplies the digit choice.
 */
#include <gtest/gtest.h>

#include "box_store/box_store.h"
#include "l10n/locale_lookup.h"
#include "l10n/localization_scope.h"
#include "l10n/localizations_delegate.h"
#include "utils/enum_labels.h"

namespace meridale {
namespace {

TEST(EnumLabels, LeadTimesCarryTheUsersDigits) {
  const AppLocalizations english = lookupAppLocalizations(AppLocale("en"));
  const AppNumberFormat latin("en", NumberingSystem::latin);
  EXPECT_EQ(localizedLabel(ReminderLeadTime::fifteenMinutes, english, latin),
            u"15 minutes before"_qs);
  EXPECT_EQ(localizedLabel(ReminderLeadTime::exact, english, latin), u"At the exact time"_qs);
  EXPECT_EQ(localizedLabel(ReminderLeadTime::oneHour, english, latin), u"1 hour before"_qs);

  LocalizationScope scope(appLocalizationsDelegates());
  scope.setLocale(AppLocale("hi"));
  // The view finds its locale through its parent, the scope. It is declared after the scope so
  // that it is destroyed first; a parent destroyed earlier would delete this stack object.
  QObject view(&scope);
  auto store = BoxStore::inMemory();
  Box& settings = store->openBox("settings");
  const QString native = localizedLabel(ReminderLeadTime::fifteenMinutes, &view, &settings);
  // No digit choice is stored yet, so native digits are on. Only the number is checked, which
  // leaves the translators free to reword the rest.
  EXPECT_TRUE(native.contains(u"\u0967\u096B"_qs)) << native.toStdString();
  EXPECT_FALSE(native.contains(u"15"_qs));
  settings.put(AppNumberFormat::kUseNativeDigitsKey, false);
  const QString ascii = localizedLabel(ReminderLeadTime::fifteenMinutes, &view, &settings);
  EXPECT_TRUE(ascii.contains(u"15"_qs)) << ascii.toStdString();
  // The catalogue text itself holds Latin digits, so with native digits off the label is that text
  // unchanged.
  EXPECT_EQ(ascii, lookupAppLocalizations(AppLocale("hi")).remindersLeadTimeFifteenMinutes());
}

TEST(EnumLabels, SourcesUseTheCatalogueExceptTheServicesNames) {
  const AppLocalizations english = lookupAppLocalizations(AppLocale("en"));
  const AppLocalizations arabic = lookupAppLocalizations(AppLocale("ar"));
  EXPECT_EQ(localizedLabel(PhotoSource::icon, english), u"Icon"_qs);
  EXPECT_EQ(localizedLabel(NameSource::custom, english), u"Custom"_qs);
  EXPECT_EQ(localizedLabel(NameSource::contact, english), u"Contact"_qs);
  for (const AppLocalizations* l10n : {&english, &arabic}) {
    EXPECT_EQ(localizedLabel(NameSource::github, *l10n), u"GitHub"_qs);
    EXPECT_EQ(localizedLabel(PhotoSource::slack, *l10n), u"Slack"_qs);
    EXPECT_EQ(localizedLabel(PhotoSource::discord, *l10n), u"Discord"_qs);
    EXPECT_EQ(localizedLabel(NameSource::custom, *l10n),
              localizedLabel(PhotoSource::custom, *l10n));
    EXPECT_EQ(localizedLabel(PhotoSource::contact, *l10n), l10n->entityUiSourceContact());
  }
  EXPECT_EQ(localizedLabel(NameSource::custom, arabic), arabic.commonCustom());
  // Without this, an Arabic catalogue that fell back to English would still pass the line above.
  EXPECT_NE(arabic.commonCustom(), english.commonCustom());
}

}  // namespace
}  // namespace meridale
