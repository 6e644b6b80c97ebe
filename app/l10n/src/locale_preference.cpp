/*
 * Describes each language choice and answers questions about it from one table. A LocalePreference
 * carries an enum value, and its accessors use that value as an index into the table, so the rows
 * must stand in the order of the enum. fromStorage() goes the other way, from a stored code to a
 * value, and locale() builds the locale that the resolver takes as the user's preference.
 * matches() searches the names, codes and aliases of one choice.
 */
#include "l10n/locale_preference.h"

#include <array>
#include <vector>

namespace meridale {
namespace {

// One row of the table. Its views and pointers refer to string literals, which last as long as the
// program, so the accessors can hand out views without copying the text.
struct Member {
  // Repeats the row's own position. fromStorage() returns this field while member() goes by
  // position, so a misplaced row would make the two disagree.
  LocalePreference::Value value;
  // Used for name() and toString() only. It is separate from the storage code, so changing it
  // leaves saved choices readable.
  std::string_view name;
  // The code kept in the settings store. It must be unique, because fromStorage() takes the first
  // row that matches. Changing one makes choices saved under the old code read as system.
  std::string_view storageCode;
  std::string_view language;  // empty for system
  // Empty where the plain language is meant. Portuguese (BR) is such a row: its language is "pt"
  // with no country, and only the Portugal row names one.
  std::string_view country;
  // Set only in the Traditional Chinese row, where the catalogue lookup needs "Hant" to choose
  // zh_Hant over zh.
  std::string_view script;
  const char* nativeName;  // nullptr for none
  // Null only in the system row, as the native name is. Elsewhere it is in English, so a search
  // for "german" finds the row shown as Deutsch.
  const char* secondaryName;
  // Extra search words, which need not be unique: "india" finds Hindi, Gujarati and English (IN).
  // The vector is also why the table is built at run time and not as a constant.
  std::vector<std::string_view> aliases;
  // The catalogue method that names this choice in the interface language. The row stores the
  // method and not a text, because the catalogue is known only when a caller passes one in.
  QString (AppLocalizations::*localizedName)() const;
};

using L = LocalePreference;
using A = AppLocalizations;

// Built on the first call and shared from then on; C++ runs this initialisation once even when
// threads arrive together. Too many rows fail to compile, but a missing row would be filled with
// an empty one, so kCount and the rows have to change together.
const std::array<Member, LocalePreference::kCount>& members() {
  static const std::array<Member, LocalePreference::kCount> table{{
      {L::system, "system", "system", "", "", "", nullptr, nullptr, {}, &A::settingsLanguageSystem},
      {L::englishUS,
       "englishUS",
       "en_US",
       "en",
       "US",
       "",
       "English (US)",
       "United States",
       {"american", "usa"},
       &A::settingsLanguageEnglishUnitedStates},
      {L::englishUK,
       "englishUK",
       "en_GB",
       "en",
       "GB",
       "",
       "English (UK)",
       "United Kingdom",
       {"british", "britain", "england", "uk"},
       &A::settingsLanguageEnglishUnitedKingdom},
      {L::hindi,
       "hindi",
       "hi",
       "hi",
       "",
       "",
       "हिन्दी",
       "Hindi",
       {"india"},
       &A::settingsLanguageHindi},
      {L::gujarati,
       "gujarati",
       "gu",
       "gu",
       "",
       "",
       "ગુજરાતી",
       "Gujarati",
       {"india"},
       &A::settingsLanguageGujarati},
      {L::arabic,
       "arabic",
       "ar",
       "ar",
       "",
       "",
       "العربية",
       "Arabic",
       {"arabic", "saudi"},
       &A::settingsLanguageArabic},
      {L::bengali,
       "bengali",
       "bn",
       "bn",
       "",
       "",
       "বাংলা",
       "Bengali",
       {},
       &A::settingsLanguageBengali},
      {L::catalan,
       "catalan",
       "ca",
       "ca",
       "",
       "",
       "Català",
       "Catalan",
       {},
       &A::settingsLanguageCatalan},
      {L::czech, "czech", "cs", "cs", "", "", "Čeština", "Czech", {}, &A::settingsLanguageCzech},
      {L::danish, "danish", "da", "da", "", "", "Dansk", "Danish", {}, &A::settingsLanguageDanish},
      {L::german,
       "german",
       "de",
       "de",
       "",
       "",
       "Deutsch",
       "German",
       {},
       &A::settingsLanguageGerman},
      {L::greek, "greek", "el", "el", "", "", "Ελληνικά", "Greek", {}, &A::settingsLanguageGreek},
      {L::englishAU,
       "englishAU",
       "en_AU",
       "en",
       "AU",
       "",
       "English (AU)",
       "English (Australia)",
       {},
       &A::settingsLanguageEnglishau},
      {L::englishIN,
       "englishIN",
       "en_IN",
       "en",
       "IN",
       "",
       "English (IN)",
       "English (India)",
       {"india"},
       &A::settingsLanguageEnglishin},
      {L::englishCA,
       "englishCA",
       "en_CA",
       "en",
       "CA",
       "",
       "English (CA)",
       "English (Canada)",
       {},
       &A::settingsLanguageEnglishca},
      {L::spanish,
       "spanish",
       "es",
       "es",
       "",
       "",
       "Español",
       "Spanish",
       {},
       &A::settingsLanguageSpanish},
      {L::spanishMX,
       "spanishMX",
       "es_MX",
       "es",
       "MX",
       "",
       "Español (MX)",
       "Spanish (Mexico)",
       {},
       &A::settingsLanguageSpanishmx},
      {L::finnish,
       "finnish",
       "fi",
       "fi",
       "",
       "",
       "Suomi",
       "Finnish",
       {},
       &A::settingsLanguageFinnish},
      {L::french,
       "french",
       "fr",
       "fr",
       "",
       "",
       "Français",
       "French",
       {},
       &A::settingsLanguageFrench},
      {L::frenchCA,
       "frenchCA",
       "fr_CA",
       "fr",
       "CA",
       "",
       "Français (CA)",
       "French (Canada)",
       {},
       &A::settingsLanguageFrenchca},
      {L::hebrew, "hebrew", "he", "he", "", "", "עברית", "Hebrew", {}, &A::settingsLanguageHebrew},
      {L::croatian,
       "croatian",
       "hr",
       "hr",
       "",
       "",
       "Hrvatski",
       "Croatian",
       {},
       &A::settingsLanguageCroatian},
      {L::hungarian,
       "hungarian",
       "hu",
       "hu",
       "",
       "",
       "Magyar",
       "Hungarian",
       {},
       &A::settingsLanguageHungarian},
      {L::indonesian,
       "indonesian",
       "id",
       "id",
       "",
       "",
       "Bahasa Indonesia",
       "Indonesian",
       {},
       &A::settingsLanguageIndonesian},
      {L::italian,
       "italian",
       "it",
       "it",
       "",
       "",
       "Italiano",
       "Italian",
       {},
       &A::settingsLanguageItalian},
      {L::japanese,
       "japanese",
       "ja",
       "ja",
       "",
       "",
       "日本語",
       "Japanese",
       {},
       &A::settingsLanguageJapanese},
      {L::kannada,
       "kannada",
       "kn",
       "kn",
       "",
       "",
       "ಕನ್ನಡ",
       "Kannada",
       {},
       &A::settingsLanguageKannada},
      {L::korean, "korean", "ko", "ko", "", "", "한국어", "Korean", {}, &A::settingsLanguageKorean},
      {L::malayalam,
       "malayalam",
       "ml",
       "ml",
       "",
       "",
       "മലയാളം",
       "Malayalam",
       {},
       &A::settingsLanguageMalayalam},
      {L::marathi,
       "marathi",
       "mr",
       "mr",
       "",
       "",
       "मराठी",
       "Marathi",
       {},
       &A::settingsLanguageMarathi},
      {L::malay,
       "malay",
       "ms",
       "ms",
       "",
       "",
       "Bahasa Melayu",
       "Malay",
       {},
       &A::settingsLanguageMalay},
      {L::dutch, "dutch", "nl", "nl", "", "", "Nederlands", "Dutch", {}, &A::settingsLanguageDutch},
      {L::norwegian,
       "norwegian",
       "no",
       "no",
       "",
       "",
       "Norsk",
       "Norwegian",
       {},
       &A::settingsLanguageNorwegian},
      {L::odia, "odia", "or", "or", "", "", "ଓଡ଼ିଆ", "Odia", {}, &A::settingsLanguageOdia},
      {L::punjabi,
       "punjabi",
       "pa",
       "pa",
       "",
       "",
       "ਪੰਜਾਬੀ",
       "Punjabi",
       {},
       &A::settingsLanguagePunjabi},
      {L::polish, "polish", "pl", "pl", "", "", "Polski", "Polish", {}, &A::settingsLanguagePolish},
      {L::portugueseBR,
       "portugueseBR",
       "pt",
       "pt",
       "",
       "",
       "Português (BR)",
       "Portuguese (Brazil)",
       {},
       &A::settingsLanguagePortuguesebr},
      {L::portuguesePT,
       "portuguesePT",
       "pt_PT",
       "pt",
       "PT",
       "",
       "Português (PT)",
       "Portuguese (Portugal)",
       {},
       &A::settingsLanguagePortuguesept},
      {L::romanian,
       "romanian",
       "ro",
       "ro",
       "",
       "",
       "Română",
       "Romanian",
       {},
       &A::settingsLanguageRomanian},
      {L::russian,
       "russian",
       "ru",
       "ru",
       "",
       "",
       "Русский",
       "Russian",
       {},
       &A::settingsLanguageRussian},
      {L::slovak,
       "slovak",
       "sk",
       "sk",
       "",
       "",
       "Slovenčina",
       "Slovak",
       {},
       &A::settingsLanguageSlovak},
      {L::slovenian,
       "slovenian",
       "sl",
       "sl",
       "",
       "",
       "Slovenščina",
       "Slovenian",
       {},
       &A::settingsLanguageSlovenian},
      {L::swedish,
       "swedish",
       "sv",
       "sv",
       "",
       "",
       "Svenska",
       "Swedish",
       {},
       &A::settingsLanguageSwedish},
      {L::tamil, "tamil", "ta", "ta", "", "", "தமிழ்", "Tamil", {}, &A::settingsLanguageTamil},
      {L::telugu, "telugu", "te", "te", "", "", "తెలుగు", "Telugu", {}, &A::settingsLanguageTelugu},
      {L::thai, "thai", "th", "th", "", "", "ไทย", "Thai", {}, &A::settingsLanguageThai},
      {L::turkish,
       "turkish",
       "tr",
       "tr",
       "",
       "",
       "Türkçe",
       "Turkish",
       {},
       &A::settingsLanguageTurkish},
      {L::ukrainian,
       "ukrainian",
       "uk",
       "uk",
       "",
       "",
       "Українська",
       "Ukrainian",
       {},
       &A::settingsLanguageUkrainian},
      {L::urdu, "urdu", "ur", "ur", "", "", "اردو", "Urdu", {}, &A::settingsLanguageUrdu},
      {L::vietnamese,
       "vietnamese",
       "vi",
       "vi",
       "",
       "",
       "Tiếng Việt",
       "Vietnamese",
       {},
       &A::settingsLanguageVietnamese},
      {L::chineseHans,
       "chineseHans",
       "zh",
       "zh",
       "",
       "",
       "简体中文",
       "Chinese (Simplified)",
       {},
       &A::settingsLanguageChinesehans},
      {L::chineseHant,
       "chineseHant",
       "zh_Hant",
       "zh",
       "",
       "Hant",
       "繁體中文",
       "Chinese (Traditional)",
       {},
       &A::settingsLanguageChinesehant},
  }};
  return table;
}

// Relies on the position of the row and does not look at its value field. English (UK) is the
// third row, so its enumerator has to be 2.
const Member& member(LocalePreference::Value value) {
  return members()[value];
}

// Keeps a row without a name distinct from a row with an empty one, which displayName() needs for
// its fallback.
std::optional<QString> optionalText(const char* text) {
  if (!text) return std::nullopt;
  return QString::fromUtf8(text);
}

}  // namespace

std::span<const LocalePreference> LocalePreference::values() {
  // The array is static because the returned span only points at it and must stay valid after the
  // call.
  static const std::array<LocalePreference, kCount> all = [] {
    std::array<LocalePreference, kCount> out;
    // The cast assumes that the enumerators run from 0 to kCount - 1 without gaps. The choices
    // therefore come out in the order of the table.
    for (int i = 0; i < kCount; ++i) out[i] = static_cast<Value>(i);
    return out;
  }();
  return all;
}

// Does not fail on an odd value: a missing code and a code that no row has both give system. The
// comparison is exact, so "en_GB" gives English (UK) while "en-GB" and "en_gb" give system.
LocalePreference LocalePreference::fromStorage(std::optional<std::string_view> stored) {
  if (!stored) return system;
  for (const Member& m : members())
    if (m.storageCode == *stored) return m.value;
  return system;
}

std::string_view LocalePreference::storageCode() const {
  return member(value_).storageCode;
}

std::optional<AppLocale> LocalePreference::locale() const {
  const Member& m = member(value_);
  // Only the system row has an empty language. Returning no locale makes the resolver start
  // directly with the platform's languages.
  if (m.language.empty()) return std::nullopt;
  // Country comes before script, as the constructor takes them. Traditional Chinese passes an
  // empty country and "Hant", which gives zh_Hant as text.
  return AppLocale(m.language, m.country, m.script);
}

std::optional<QString> LocalePreference::nativeName() const {
  return optionalText(member(value_).nativeName);
}

std::optional<QString> LocalePreference::secondaryName() const {
  return optionalText(member(value_).secondaryName);
}

// The span covers the vector inside the static table, so it stays valid after the call. It is
// empty for a row without aliases.
std::span<const std::string_view> LocalePreference::aliases() const {
  return member(value_).aliases;
}

QString LocalePreference::localizedName(const AppLocalizations& l10n) const {
  // The outer parentheses are needed because a call binds more tightly than the .* operator.
  return (l10n.*member(value_).localizedName)();
}

// A language appears under its own name whatever the interface language is, so German shows as
// "Deutsch" everywhere. Only system, which has no native name, shows the translated text.
QString LocalePreference::displayName(const AppLocalizations& l10n) const {
  return nativeName().value_or(localizedName(l10n));
}

bool LocalePreference::matches(const QString& query, const AppLocalizations& l10n) const {
  // An empty query accepts each choice, system included, so an empty search leaves a list
  // unfiltered.
  if (query.isEmpty()) return true;
  // Only the candidate is lowered, so the caller must pass the query in lower case: "deu" finds
  // Deutsch and "Deu" does not. The query may occur anywhere in the candidate, so "ind" finds
  // Hindi.
  const auto hit = [&](const QString& candidate) { return candidate.toLower().contains(query); };
  const auto hitUtf8 = [&](std::string_view s) {
    return hit(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())));
  };
  // The system row has no names, so each optional is tested before it is read.
  if (auto n = nativeName(); n && hit(*n)) return true;
  if (auto n = secondaryName(); n && hit(*n)) return true;
  if (hit(localizedName(l10n))) return true;
  const QString code =
      QString::fromUtf8(storageCode().data(), static_cast<qsizetype>(storageCode().size()));
  // The code is tried with an underscore and with a hyphen, so "zh_hant" and "zh-hant" both find
  // Traditional Chinese. replace() edits the string in place, hence the temporary copy.
  if (hit(code) || hit(QString(code).replace(u'_', u'-'))) return true;
  // The system choice has no locale and skips this test; it can still be found by its translated
  // name or by its code, "system".
  if (auto l = locale(); l && hitUtf8(l->languageCode())) return true;
  for (std::string_view alias : aliases())
    if (hitUtf8(alias)) return true;
  return false;
}

std::string_view LocalePreference::name() const {
  return member(value_).name;
}

// Uses the name column and not the storage code, so Hindi gives "LocalePreference.hindi".
// fromStorage() does not read this form back.
std::string LocalePreference::toString() const {
  return "LocalePreference." + std::string(name());
}

}  // namespace meridale
