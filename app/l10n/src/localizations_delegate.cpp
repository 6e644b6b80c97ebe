#include "l10n/localizations_delegate.h"

#include <algorithm>

#include "l10n/locale_lookup.h"
#include "l10n/sign_in_kit_labels.h"

namespace meridale {

bool AppLocalizationsDelegate::isSupported(const AppLocale& locale) const {
  return isSupportedLanguage(locale);
}

std::shared_ptr<const AppLocalizations> AppLocalizationsDelegate::loadResource(
    const AppLocale& locale) const {
  return std::make_shared<const AppLocalizations>(lookupAppLocalizations(locale));
}

std::shared_ptr<const WidgetsLocalizations> WidgetsLocalizationsDelegate::loadResource(
    const AppLocale& locale) const {
  QLocale qt(QString::fromStdString(locale.toString()));
  return std::make_shared<const WidgetsLocalizations>(WidgetsLocalizations{qt, qt.textDirection()});
}

bool TazelFirebaseUILocalizationsDelegate::isSupported(const AppLocale& locale) const {
  const auto& supported = appSupportedLocales();
  return std::find(supported.begin(), supported.end(), locale) != supported.end();
}

std::shared_ptr<const SignInKitLocalizations> TazelFirebaseUILocalizationsDelegate::loadResource(
    const AppLocale& locale) const {
  auto labels = std::make_shared<const TazelFirebaseUILabels>(lookupAppLocalizations(locale));
  return std::make_shared<const SignInKitLocalizations>(SignInKitLocalizations{labels});
}

const std::vector<std::shared_ptr<const LocalizationsDelegate>>& appLocalizationsDelegates() {
  static const std::vector<std::shared_ptr<const LocalizationsDelegate>> delegates{
      std::make_shared<const AppLocalizationsDelegate>(),
      std::make_shared<const TazelFirebaseUILocalizationsDelegate>(),
      std::make_shared<const WidgetsLocalizationsDelegate>(),
  };
  return delegates;
}

}  // namespace meridale
