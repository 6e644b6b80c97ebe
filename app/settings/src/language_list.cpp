/*
 * Builds the list of languages for a search text and decides which labels go with it. The query is
 * matched against the system choice and a fixed base list, and the matching languages come back
 * sorted by name, with the system choice apart from them as a flag. The functions keep no state;
 * names come from the AppLocalizations passed in, so a result holds for that language only.
 */
#include "settings/language_list.h"

#include <algorithm>
#include <array>

#include "l10n/app_localizations.h"

namespace meridale {

namespace {

using P = LocalePreference;

// P::system is left out because filterLanguages reports it in systemShown. The order decides
// between languages with equal sort names, and the size has to grow with the entries.
constexpr std::array<LocalePreference, 51> kBaseList = {
    P::englishUS,    P::englishUK,   P::englishIN,   P::hindi,     P::gujarati,   P::arabic,
    P::bengali,      P::catalan,     P::czech,       P::danish,    P::german,     P::greek,
    P::englishAU,    P::englishCA,   P::spanish,     P::spanishMX, P::finnish,    P::french,
    P::frenchCA,     P::hebrew,      P::croatian,    P::hungarian, P::indonesian, P::italian,
    P::japanese,     P::kannada,     P::korean,      P::malayalam, P::marathi,    P::malay,
    P::dutch,        P::norwegian,   P::odia,        P::punjabi,   P::polish,     P::portugueseBR,
    P::portuguesePT, P::romanian,    P::russian,     P::slovak,    P::slovenian,  P::swedish,
    P::tamil,        P::telugu,      P::thai,        P::turkish,   P::ukrainian,  P::urdu,
    P::vietnamese,   P::chineseHans, P::chineseHant,
};

QString sortName(LocalePreference preference, const AppLocalizations& texts) {
  return preference.secondaryName().value_or(preference.displayName(texts));
}

}  // namespace

QString normalizeLanguageQuery(const QString& text) {
  return text.trimmed().toLower();
}

std::span<const LocalePreference> languageSheetBaseList() {
  return kBaseList;
}

// Expects a query that has been through normalizeLanguageQuery, as languageRows does it.
LanguageFilter filterLanguages(const QString& query, const AppLocalizations& texts) {
  LanguageFilter result;
  result.systemShown = LocalePreference(P::system).matches(query, texts);
  // Each sort name is worked out once here instead of on every comparison.
  std::vector<std::pair<QString, LocalePreference>> keyed;
  for (const LocalePreference preference : kBaseList) {
    if (preference.matches(query, texts))
      keyed.emplace_back(sortName(preference, texts), preference);
  }
  // QString orders by UTF-16 code units; stable keeps the base order between equal names.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  result.languages.reserve(keyed.size());
  for (const auto& [name, preference] : keyed) result.languages.push_back(preference);
  return result;
}

// Native name "Deutsch" against localized "German" gives the subtitle "German"; when both are
// "Deutsch" there is none, as it would only repeat the name.
std::optional<QString> languageRowSubtitle(LocalePreference preference,
                                           const AppLocalizations& texts) {
  const QString localized = preference.localizedName(texts);
  if (preference.nativeName() == localized) return std::nullopt;
  return localized;
}

// True only when the translated name differs from the English words. Case is ignored, so "System
// Default" gives false.
bool showsSystemDefaultBadge(const AppLocalizations& texts) {
  return LocalePreference(P::system).displayName(texts).toLower() !=
         QStringLiteral("system default");
}

bool showsLanguageBadge(LocalePreference preference, const AppLocalizations& texts) {
  return preference != P::system &&
         texts.settingsLanguageTitle().toLower() != QStringLiteral("language");
}

}  // namespace meridale
