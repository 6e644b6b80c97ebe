#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <QString>

namespace meridale {

// The digits (and, for Arabic scripts, the separators and percent sign) a language writes
// numbers with.
class NumberingSystem {
 public:
  enum Value : std::uint8_t {
    latin,
    arabicIndic,
    arabicIndicExtended,
    bengali,
    devanagari,
    gujarati,
    gurmukhi,
    kannada,
    malayalam,
    odia,
    tamil,
    telugu,
    thai,
  };

  constexpr NumberingSystem() : value_(latin) {}
  constexpr NumberingSystem(Value value) : value_(value) {}  // NOLINT: behaves as the enum
  constexpr operator Value() const { return value_; }        // NOLINT

  // The system of a canonical language code; `latin` for every language without one.
  static NumberingSystem nativeFor(std::string_view languageCode);

  // The code point of the digit zero; digit d is zeroDigit() + d.
  char16_t zeroDigit() const;
  // Absent: the ASCII character stays.
  std::optional<char16_t> groupSeparator() const;
  std::optional<char16_t> decimalSeparator() const;
  std::optional<char16_t> percentSign() const;

  std::string_view name() const;

 private:
  Value value_;
};

}  // namespace meridale
