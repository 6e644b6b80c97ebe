#pragma once

#include <cstdint>
#include <string_view>

namespace meridale::l10n_detail {

// One supported locale's texts: for every slot an index into the shared text pool. A plural
// key takes six slots (zero, one, two, few, many, other); a form the locale lacks is kNoText.
struct CatalogueTable {
  std::string_view localeName;
  const std::uint16_t* textIndex;
};

inline constexpr std::uint16_t kNoText = 0xFFFF;
// Inside a pooled text, this character followed by a digit stands for that parameter.
inline constexpr char kArgumentMark = '\x1f';

// Generated (catalogue_data.cpp), in the order of the supported locales.
extern const CatalogueTable kCatalogueTables[];
extern const int kCatalogueTableCount;
const std::string_view* texts();

}  // namespace meridale::l10n_detail
