/*
 * Supplies the resources a localization scope loads for a locale: the app's message catalogue,
 * sign-in labels backed by that catalogue, and a layout bundle drawn from Qt's locale data. The
 * delegates accept locales with different strictness, so one scope can hold a catalogue for a
 * locale while the sign-in labels are absent. A scope walks the shared list in order and keeps the
 * first supporting delegate for a type.
 */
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

// A script without a case here counts as not joining, so Latin gives false.
bool scriptJoinsLetters(QLocale::Script script) {
  switch (script) {
    case QLocale::ArabicScript:
    case QLocale::SyriacScript:
    case QLocale::MongolianScript:
    case QLocale::NkoScript:
    case QLocale::AdlamScript:
    case QLocale::DevanagariScript:
    case QLocale::BanglaScript:
    case QLocale::GurmukhiScript:
    case QLocale::GujaratiScript:
    case QLocale::OriyaScript:
    case QLocale::TamilScript:
    case QLocale::TeluguScript:
    case QLocale::KannadaScript:
    case QLocale::MalayalamScript:
    case QLocale::SinhalaScript:
    case QLocale::TibetanScript:
    case QLocale::MyanmarScript:
    case QLocale::KhmerScript:
      return true;
    default:
      return false;
  }
}

std::shared_ptr<const WidgetsLocalizations> WidgetsLocalizationsDelegate::loadResource(
    const AppLocale& locale) const {
  // Qt reads the parts from the underscore form: "ar" gives right-to-left text and a joining
  // script.
  QLocale qt(QString::fromStdString(locale.toString()));
  return std::make_shared<const WidgetsLocalizations>(
      WidgetsLocalizations{qt, qt.textDirection(), scriptJoinsLetters(qt.script())});
}

bool TazelFirebaseUILocalizationsDelegate::isSupported(const AppLocale& locale) const {
  // The whole locale must be listed: de passes and de_AT does not, although the catalogue delegate
  // takes both.
  const auto& supported = appSupportedLocales();
  return std::find(supported.begin(), supported.end(), locale) != supported.end();
}

std::shared_ptr<const SignInKitLocalizations> TazelFirebaseUILocalizationsDelegate::loadResource(
    const AppLocale& locale) const {
  auto labels = std::make_shared<const TazelFirebaseUILabels>(lookupAppLocalizations(locale));
  return std::make_shared<const SignInKitLocalizations>(SignInKitLocalizations{labels});
}

const std::vector<std::shared_ptr<const LocalizationsDelegate>>& appLocalizationsDelegates() {
  // Built once on the first call and then shared as const; a caller that wants more delegates
  // copies the vector.
  static const std::vector<std::shared_ptr<const LocalizationsDelegate>> delegates{
      std::make_shared<const AppLocalizationsDelegate>(),
      std::make_shared<const TazelFirebaseUILocalizationsDelegate>(),
      std::make_shared<const WidgetsLocalizationsDelegate>(),
  };
  return delegates;
}

}  // namespace meridale
