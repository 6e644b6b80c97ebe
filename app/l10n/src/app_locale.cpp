/*
 * Brings locale codes into one canonical spelling and converts locales to and from text. The
 * constructor sets the letter case of each part and replaces deprecated language and region codes;
 * parse() splits a tag and ends in that same constructor, so both ways give the same form. Code
 * that compares the fields with plain strings, as the catalogue lookup does, relies on this.
 * parse() checks only the shape of a tag, not whether its language or country exists.
 */
#include "l10n/app_locale.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>
#include <vector>

namespace meridale {
namespace {

// Deprecated language subtags of the language-subtag registry with their preferred values.
constexpr std::array<std::pair<std::string_view, std::string_view>, 30> kDeprecatedLanguages{{
    {"in", "id"},   {"iw", "he"},   {"ji", "yi"},   {"jw", "jv"},   {"mo", "ro"},   {"aam", "aas"},
    {"adp", "dz"},  {"aue", "ktz"}, {"ayx", "nun"}, {"bgm", "bcg"}, {"bjd", "drl"}, {"ccq", "rki"},
    {"cjr", "mom"}, {"cka", "cmr"}, {"cmk", "xch"}, {"coy", "pij"}, {"cqu", "quh"}, {"drh", "khk"},
    {"drw", "prs"}, {"gav", "dev"}, {"hrr", "jal"}, {"ibi", "opa"}, {"kgh", "kml"}, {"lcq", "ppr"},
    {"mst", "mry"}, {"myt", "mry"}, {"sca", "hle"}, {"tie", "ras"}, {"tkk", "twm"}, {"tlw", "weo"},
}};

// Keys are in upper case because the input is raised to upper case before the comparison.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kDeprecatedRegions{{
    {"BU", "MM"},
    {"DD", "DE"},
    {"FX", "FR"},
    {"TP", "TL"},
    {"YD", "YE"},
    {"ZR", "CD"},
}};

// The characters pass through unsigned char because tolower() is undefined for the negative values
// a plain char can hold.
std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string upper(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

std::string titleCase(std::string_view s) {
  std::string out = lower(s);
  if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
  return out;
}

// An empty string fails here, although std::all_of alone would accept it.
bool allOf(std::string_view s, int (*pred)(int)) {
  return !s.empty() &&
         std::all_of(s.begin(), s.end(), [pred](unsigned char c) { return pred(c) != 0; });
}

}  // namespace

// The table is applied once, so its right-hand values must themselves be current. "IW" is lowered
// to "iw" and comes back as "he".
std::string canonicalLanguageCode(std::string_view languageCode) {
  std::string code = lower(languageCode);
  for (const auto& [from, to] : kDeprecatedLanguages)
    if (code == from) return std::string(to);
  return code;
}

std::string canonicalCountryCode(std::string_view countryCode) {
  std::string code = upper(countryCode);
  for (const auto& [from, to] : kDeprecatedRegions)
    if (code == from) return std::string(to);
  return code;
}

AppLocale::AppLocale(std::string_view languageCode, std::string_view countryCode,
                     std::string_view scriptCode)
    : languageCode_(canonicalLanguageCode(languageCode)),
      scriptCode_(titleCase(scriptCode)),
      countryCode_(canonicalCountryCode(countryCode)) {}

// Takes the script before the country, the reverse of the constructor. All three are string views,
// so a swapped pair compiles without complaint.
AppLocale AppLocale::withScript(std::string_view languageCode, std::string_view scriptCode,
                                std::string_view countryCode) {
  return AppLocale(languageCode, countryCode, scriptCode);
}

std::optional<AppLocale> AppLocale::parse(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // The test is <= so that a trailing separator yields a last, empty part: "en_" splits into "en"
  // and "".
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("-_", start);
    if (end == std::string_view::npos) end = text.size();
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (parts.empty() || parts[0].size() < 2 || parts[0].size() > 3 || !allOf(parts[0], isalpha))
    return std::nullopt;
  std::string_view script, country;
  std::size_t i = 1;
  // The index moves on only when a script is found, so "zh_Hant_TW" fills both fields while
  // "en-US" goes straight to the country. Parts left over are ignored: "ca-ES-valencia" becomes
  // ca_ES.
  if (i < parts.size() && parts[i].size() == 4 && allOf(parts[i], isalpha)) script = parts[i++];
  if (i < parts.size() && ((parts[i].size() == 2 && allOf(parts[i], isalpha)) ||
                           (parts[i].size() == 3 && allOf(parts[i], isdigit))))
    country = parts[i];
  return AppLocale(parts[0], country, script);
}

std::string AppLocale::toString() const {
  std::string out = languageCode_;
  if (!scriptCode_.empty()) out += "_" + scriptCode_;
  if (!countryCode_.empty()) out += "_" + countryCode_;
  return out;
}

}  // namespace meridale
