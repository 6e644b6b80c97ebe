/*
 * Checks how views reach their localized resources. A scope loads a resource from its delegates
 * when the locale changes, and a lookup climbs from an object through its parents until it meets a
 * scope or an object that has one as a direct child. The remaining tests cover which locales the
 * delegates accept and where the sign-in labels take their text from.
 */
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include <QWidget>

#include "l10n/locale_lookup.h"
#include "l10n/localization_scope.h"
#include "l10n/sign_in_kit_labels.h"

namespace meridale {
namespace {

// Counts loads, to show that the scope loads once per locale.
class CountingDelegate final : public TypedLocalizationsDelegate<int> {
 public:
  // Mutable because loadResource is const, as the interface requires.
  mutable int loads = 0;
  bool isSupported(const AppLocale&) const override { return true; }
  std::shared_ptr<const int> loadResource(const AppLocale&) const override {
    // The resource is the running count itself, so successive loads yield 1, 2 and so on.
    return std::make_shared<const int>(++loads);
  }
  bool shouldReload(const LocalizationsDelegate&) const override { return false; }
};

TEST(LocalizationScopeTest, ViewsFindTheCatalogueOfTheNearestScope) {
  // Plain auto copies the vector, so the delegate added below does not end up in the shared list.
  auto delegates = appLocalizationsDelegates();
  auto counting = std::make_shared<CountingDelegate>();
  delegates.push_back(counting);
  QWidget root;  // outside any scope
  QObject holder;
  // Owned by holder, which deletes it together with the objects under it.
  LocalizationScope* inner = new LocalizationScope(delegates, &holder);
  // Two levels below the scope, so the lookup has to climb more than one parent.
  QObject* leaf = new QObject(new QObject(inner));

  // With no scope on the way up, asking for the catalogue is an error, not a fallback to English.
  EXPECT_THROW(AppLocalizations::of(&root), std::logic_error);

  inner->setLocale(AppLocale("en", "GB"));
  EXPECT_EQ(AppLocalizations::of(leaf).localeName(), "en_GB");
  EXPECT_EQ(AppLocalizations::of(leaf).entityColorLabel(), "Colour");
  EXPECT_EQ(counting->loads, 1);

  inner->setLocale(AppLocale("en", "GB"));  // same locale: nothing reloads
  EXPECT_EQ(counting->loads, 1);

  int changes = 0;
  // Connected after the first locale was set, so only the switch to Arabic is counted.
  QObject::connect(inner, &LocalizationScope::localeChanged, [&] { ++changes; });
  inner->setLocale(AppLocale("ar"));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(AppLocalizations::of(leaf).localeName(), "ar");
  EXPECT_EQ(counting->loads, 2);
  EXPECT_EQ(inner->resource<WidgetsLocalizations>()->textDirection, Qt::RightToLeft);

  // Given to `holder`, the scope covers everything below it too: a view made over the whole
  // window (under its content item, not under the root view) finds it.
  QObject* sibling = new QObject(new QObject(&holder));
  // The climb passes sibling and its parent, then finds the scope among the direct children of
  // holder.
  EXPECT_EQ(AppLocalizations::of(sibling).localeName(), "ar");
  EXPECT_EQ(LocalizationScope::of(&holder), inner);
}

// A region without a catalogue is still accepted and loads its language, so de_AT gives "de".
TEST(LocalizationScopeTest, CatalogueDelegateLooksAtTheLanguageAlone) {
  AppLocalizationsDelegate delegate;
  EXPECT_TRUE(delegate.isSupported(AppLocale("de", "AT")));
  EXPECT_TRUE(delegate.isSupported(AppLocale("iw")));
  EXPECT_FALSE(delegate.isSupported(AppLocale("nb")));
  EXPECT_EQ(delegate.loadResource(AppLocale("de", "AT"))->localeName(), "de");
  EXPECT_FALSE(delegate.shouldReload(delegate));
}

// Unlike the catalogue delegate, this one needs the full locale in the list; de_AT, en_NZ and
// zh_TW are declined although their languages have catalogues.
TEST(SignInKitLabelsTest, DelegateSupportsExactlyTheSupportedLocales) {
  TazelFirebaseUILocalizationsDelegate delegate;
  struct Case {
    AppLocale locale;
    bool supported;
  };
  for (const Case& c : std::vector<Case>{
           {AppLocale("de"), true},
           {AppLocale("en", "GB"), true},
           {AppLocale::withScript("zh", "Hant"), true},
           {AppLocale("de", "AT"), false},
           {AppLocale("en", "NZ"), false},
           {AppLocale("zh", "TW"), false},
           {AppLocale("nb"), false},
       }) {
    EXPECT_EQ(delegate.isSupported(c.locale), c.supported) << c.locale.toString();
  }
  // loadResource does not ask isSupported first; the error comes from the catalogue lookup.
  EXPECT_THROW(delegate.loadResource(AppLocale("sw")), UnsupportedLocaleError);
  // The kit is left with its own English labels where the delegate declines.
  LocalizationScope scope(appLocalizationsDelegates());
  scope.setLocale(AppLocale("de", "AT"));
  // A declined type is simply absent from the scope and reads as null, while the catalogue for the
  // same locale is there.
  EXPECT_EQ(scope.resource<SignInKitLocalizations>(), nullptr);
  EXPECT_NE(scope.resource<AppLocalizations>(), nullptr);
}

TEST(SignInKitLabelsTest, LabelsComeFromTheCatalogue) {
  TazelFirebaseUILocalizationsDelegate delegate;
  const auto en = delegate.loadResource(AppLocale("en", "GB"))->labels;
  // The base class carries the kit's own texts, which remain for labels the catalogue does not
  // supply, such as the phone field.
  const SignInKitLabels defaults;
  EXPECT_EQ(en->emailInputLabel(), "Email");
  EXPECT_EQ(en->forgotPasswordTitle(), "Forgotten password");
  EXPECT_EQ(en->goBackAction(), "Go back");
  EXPECT_EQ(en->linkEmailAction(), "Next");
  EXPECT_EQ(en->registerTitle(), "Register");
  EXPECT_EQ(en->signInHint(), "Already have an account?");
  EXPECT_EQ(en->phoneInputLabel(), defaults.phoneInputLabel());

  const AppLocalizations hi = lookupAppLocalizations(AppLocale("hi"));
  const auto hiLabels = delegate.loadResource(AppLocale("hi"))->labels;
  // Compared with the catalogue's message and not a literal, so a reworded translation does not
  // break the check.
  EXPECT_EQ(hiLabels->emailInputLabel(), hi.settingsAboutEmailAction());
  EXPECT_EQ(hiLabels->unknownError(), hi.authUiUnknownError());
  EXPECT_EQ(hiLabels->verifyCodeAction(), defaults.verifyCodeAction());
}

}  // namespace
}  // namespace meridale
