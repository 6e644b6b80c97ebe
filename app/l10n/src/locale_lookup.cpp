/*
 * Chooses which catalogue the application shows. resolveAppLocale() matches the user's choice and
 * the platform's languages against the supported locales, and lookupAppLocalizations() turns the
 * result into a catalogue by way of a class name and the table of that name. The functions at the
 * end run both steps in sequence. Resolution falls back to a default when nothing matches, whereas
 * the lookup throws for a language it does not know.
 */
#include "l10n/locale_lookup.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>

#include <QLocale>
#include <QStringList>

#include "catalogue_table.h"

namespace meridale {
namespace {

// The languages that can fall back to a table named by the bare code. A code added here needs a
// generated table of that name, or table() throws for it.
constexpr std::array<std::string_view, 43> kLanguages{
    "ar", "bn", "ca", "cs", "da", "de", "el", "en", "es", "fi", "fr", "gu", "he", "hi", "hr",
    "hu", "id", "it", "ja", "kn", "ko", "ml", "mr", "ms", "nl", "no", "or", "pa", "pl", "pt",
    "ro", "ru", "sk", "sl", "sv", "ta", "te", "th", "tr", "uk", "ur", "vi", "zh"};

const l10n_detail::CatalogueTable& table(std::string_view localeName) {
  for (int i = 0; i < l10n_detail::kCatalogueTableCount; ++i)
    if (l10n_detail::kCatalogueTables[i].localeName == localeName)
      return l10n_detail::kCatalogueTables[i];
  throw UnsupportedLocaleError("no catalogue table for " + std::string(localeName));
}

// The class chosen for a locale, by its locale name; empty when the language is unsupported.
std::string className(const AppLocale& locale) {
  const std::string& lang = locale.languageCode();
  const std::string& country = locale.countryCode();
  // Variants are tested before the plain list, which would otherwise claim them. Regions without a
  // variant fall through: en_NZ gets "en" and pt_BR gets "pt". Chinese goes by script alone, so
  // zh_TW without a script gets "zh".
  if (lang == "zh" && locale.scriptCode() == "Hant") return "zh_Hant";
  if (lang == "en" &&
      (country == "AU" || country == "CA" || country == "GB" || country == "IN" || country == "US"))
    return "en_" + country;
  if (lang == "es" && country == "MX") return "es_MX";
  if (lang == "fr" && country == "CA") return "fr_CA";
  if (lang == "pt" && country == "PT") return "pt_PT";
  if (std::find(kLanguages.begin(), kLanguages.end(), lang) != kLanguages.end()) return lang;
  return {};
}

}  // namespace

const std::vector<AppLocale>& appSupportedLocales() {
  static const std::vector<AppLocale> locales = [] {
    std::vector<AppLocale> out;
    // The parse result is used without a test, so each table name must have a shape that
    // AppLocale::parse() accepts. The list keeps the order of the tables, which matters to
    // resolveAppLocale().
    for (int i = 0; i < l10n_detail::kCatalogueTableCount; ++i)
      out.push_back(*AppLocale::parse(l10n_detail::kCatalogueTables[i].localeName));
    return out;
  }();
  return locales;
}

bool isSupportedLanguage(const AppLocale& locale) {
  return std::find(kLanguages.begin(), kLanguages.end(), locale.languageCode()) != kLanguages.end();
}

AppLocalizations lookupAppLocalizations(const AppLocale& locale) {
  const std::string name = className(locale);
  if (name.empty())
    throw UnsupportedLocaleError(
        "AppLocalizations.delegate failed to load unsupported locale \"" + locale.toString() +
        "\". This is likely an issue with the localizations generation tool. Please report "
        "it together with a small sample that reproduces the problem.");
  return AppLocalizations(table(name));
}

std::vector<AppLocale> platformPreferredLocales() {
  std::vector<AppLocale> out;
  // Names that do not parse, such as "C", are skipped, and the system's order of preference is
  // kept.
  for (const QString& name : QLocale::system().uiLanguages())
    if (auto locale = AppLocale::parse(name.toStdString())) out.push_back(*locale);
  return out;
}

AppLocale resolveAppLocale(const std::optional<AppLocale>& preferred,
                           const std::vector<AppLocale>& platformLocales) {
  const std::vector<AppLocale>& supported = appSupportedLocales();
  std::vector<AppLocale> candidates;
  // The user's own choice goes first, so the platform's languages count only when it gives no
  // match.
  if (preferred) candidates.push_back(*preferred);
  candidates.insert(candidates.end(), platformLocales.begin(), platformLocales.end());

  // The first supported locale of each kind of partial match.
  std::map<std::string, AppLocale> byLanguageAndScript, byLanguageAndCountry, byLanguage, byCountry;
  for (const AppLocale& s : supported) {
    // A locale without a script is entered under a key such as "en_". The search below never asks
    // for that key, since it tests for a script first.
    byLanguageAndScript.try_emplace(s.languageCode() + "_" + s.scriptCode(), s);
    byLanguageAndCountry.try_emplace(s.languageCode() + "_" + s.countryCode(), s);
    byLanguage.try_emplace(s.languageCode(), s);
    if (!s.countryCode().empty()) byCountry.try_emplace(s.countryCode(), s);
  }

  std::optional<AppLocale> languageMatch, countryMatch;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const AppLocale& c = candidates[i];
    // An exact match wins at once, even over a language match held from the candidate before.
    if (std::find(supported.begin(), supported.end(), c) != supported.end()) return c;
    if (!c.scriptCode().empty()) {
      if (auto it = byLanguageAndScript.find(c.languageCode() + "_" + c.scriptCode());
          it != byLanguageAndScript.end())
        return it->second;
    }
    if (!c.countryCode().empty()) {
      if (auto it = byLanguageAndCountry.find(c.languageCode() + "_" + c.countryCode());
          it != byLanguageAndCountry.end())
        return it->second;
    }
    // A language-only match waits one step when the next candidate has the same language and
    // may match better; otherwise the most preferred language wins.
    if (languageMatch) return *languageMatch;
    if (auto it = byLanguage.find(c.languageCode()); it != byLanguage.end()) {
      languageMatch = it->second;
      const bool nextSameLanguage =
          i + 1 < candidates.size() && candidates[i + 1].languageCode() == c.languageCode();
      // With fr and fr_CA supported, the candidates fr_BE, fr_CA hold fr at the first step,
      // because the next language is the same, and then return fr_CA. Only the first candidate can
      // return here; a match found later is held for one more turn whatever follows.
      if (i == 0 && !nextSameLanguage) return *languageMatch;
    }
    // The weakest match: the first one found is kept, and it is used only when no candidate's
    // language matched.
    if (!countryMatch && !c.countryCode().empty()) {
      if (auto it = byCountry.find(c.countryCode()); it != byCountry.end())
        countryMatch = it->second;
    }
  }
  if (languageMatch) return *languageMatch;
  if (countryMatch) return *countryMatch;
  // The first table is the default, so the list must not be empty.
  return supported.front();
}

AppLocale resolveAppLocale(const std::optional<AppLocale>& preferred) {
  return resolveAppLocale(preferred, platformPreferredLocales());
}

AppLocalizations lookupAppLocalizationsFor(const std::optional<AppLocale>& preferred) {
  return lookupAppLocalizations(resolveAppLocale(preferred));
}

// Taking the platform's list as an argument makes the result independent of the system's language
// settings.
AppLocalizations lookupAppLocalizationsFor(const std::optional<AppLocale>& preferred,
                                           const std::vector<AppLocale>& platformLocales) {
  return lookupAppLocalizations(resolveAppLocale(preferred, platformLocales));
}

}  // namespace meridale
