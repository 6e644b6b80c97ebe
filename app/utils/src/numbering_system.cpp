/*
 * Maps a language code to its numbering system, and a numbering system to its zero digit, name and
 * symbols. The facts live in two constant tables: nativeFor() searches the language table, while
 * the accessors index the row table through row().
 */
#include "utils/numbering_system.h"

#include <array>

namespace meridale {
namespace {

struct Row {
  std::string_view name;
  char16_t zero;
  bool arabicSymbols;
};

// Rows must stand in the order of the NumberingSystem values, because row() uses the value as an
// index. Unicode places each of these scripts' digits in a run after its zero, so Devanagari 7 is
// 0x0966 + 7 = 0x096D.
constexpr std::array<Row, 13> kRows{{
    {"latin", u'0', false},
    {"arabicIndic", 0x0660, true},
    {"arabicIndicExtended", 0x06F0, true},
    {"bengali", 0x09E6, false},
    {"devanagari", 0x0966, false},
    {"gujarati", 0x0AE6, false},
    {"gurmukhi", 0x0A66, false},
    {"kannada", 0x0CE6, false},
    {"malayalam", 0x0D66, false},
    {"odia", 0x0B66, false},
    {"tamil", 0x0BE6, false},
    {"telugu", 0x0C66, false},
    {"thai", 0x0E50, false},
}};

struct Language {
  std::string_view code;
  NumberingSystem::Value system;
};

constexpr std::array<Language, 13> kLanguages{{
    {"ar", NumberingSystem::arabicIndic},
    {"ur", NumberingSystem::arabicIndicExtended},
    {"bn", NumberingSystem::bengali},
    {"hi", NumberingSystem::devanagari},
    {"mr", NumberingSystem::devanagari},
    {"gu", NumberingSystem::gujarati},
    {"pa", NumberingSystem::gurmukhi},
    {"kn", NumberingSystem::kannada},
    {"ml", NumberingSystem::malayalam},
    {"or", NumberingSystem::odia},
    {"ta", NumberingSystem::tamil},
    {"te", NumberingSystem::telugu},
    {"th", NumberingSystem::thai},
}};

const Row& row(NumberingSystem system) {
  return kRows[static_cast<std::size_t>(system)];
}

}  // namespace

// The comparison is exact, so a full tag such as "ar-EG" finds nothing and gets latin, as does an
// unlisted language such as "fa".
NumberingSystem NumberingSystem::nativeFor(std::string_view languageCode) {
  for (const Language& language : kLanguages) {
    if (language.code == languageCode) return language.system;
  }
  return latin;
}

char16_t NumberingSystem::zeroDigit() const {
  return row(*this).zero;
}

// An empty result means the system has no group separator of its own in the table; the same holds
// for the two accessors below.
std::optional<char16_t> NumberingSystem::groupSeparator() const {
  if (row(*this).arabicSymbols) return char16_t{0x066C};
  return std::nullopt;
}

std::optional<char16_t> NumberingSystem::decimalSeparator() const {
  if (row(*this).arabicSymbols) return char16_t{0x066B};
  return std::nullopt;
}

std::optional<char16_t> NumberingSystem::percentSign() const {
  if (row(*this).arabicSymbols) return char16_t{0x066A};
  return std::nullopt;
}

std::string_view NumberingSystem::name() const {
  return row(*this).name;
}

}  // namespace meridale
