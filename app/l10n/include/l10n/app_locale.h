#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace meridale {

// A locale as the application compares them: language, optional script and optional country,
// always in canonical form (deprecated codes replaced, letter case normalised).
class AppLocale {
 public:
  AppLocale() = default;
  explicit AppLocale(std::string_view languageCode, std::string_view countryCode = {},
                     std::string_view scriptCode = {});
  static AppLocale withScript(std::string_view languageCode, std::string_view scriptCode,
                              std::string_view countryCode = {});
  // "en", "en_GB", "en-GB", "zh_Hant", "zh-Hant-TW"; variants and extensions are ignored.
  // Nothing for an empty or malformed text.
  static std::optional<AppLocale> parse(std::string_view text);

  const std::string& languageCode() const { return languageCode_; }
  const std::string& scriptCode() const { return scriptCode_; }
  const std::string& countryCode() const { return countryCode_; }

  // "en", "en_GB", "zh_Hant", "zh_Hant_TW".
  std::string toString() const;

  bool operator==(const AppLocale&) const = default;

 private:
  std::string languageCode_;
  std::string scriptCode_;
  std::string countryCode_;
};

// The language code with deprecated codes replaced ("iw" -> "he", "in" -> "id", ...).
std::string canonicalLanguageCode(std::string_view languageCode);
// The country code with deprecated codes replaced ("BU" -> "MM", "DD" -> "DE", ...).
std::string canonicalCountryCode(std::string_view countryCode);

}  // namespace meridale
