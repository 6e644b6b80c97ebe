#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace meridale {

// Approximate text search over a list, after the bitap algorithm: a pattern matches a text when
// it occurs with few enough errors near the expected place. A score of 0 is a perfect match at
// the expected place and 1 no match; a result is kept when its score is within the threshold.
struct FuzzySearchOptions {
  double threshold = 0.6;
  int location = 0;
  int distance = 100;
  int maxPatternLength = 32;
  bool caseSensitive = false;
  // When set, each piece of the pattern is also searched for in each piece of the text, both
  // split with the separator; an item is found when the whole pattern or any piece matches.
  bool tokenize = false;
  QRegularExpression tokenSeparator{QStringLiteral(" +")};
  int minMatchCharLength = 1;
  int minTokenCharLength = 1;
  bool sortByScore = true;
};

// One weighted text of an item.
struct FuzzyKey {
  QString name;
  double weight = 1;
};

struct FuzzyResult {
  std::size_t index;  // position of the item in the searched list
  double score;       // 0 best, 1 worst
};

// The bitap score of one pattern in one text, and whether it matched at all.
struct BitapResult {
  bool isMatch = false;
  double score = 1;
};

// A text made ready for searching: case-folded as the options say and, for tokenised
// searches, split into its folded pieces. Lists searched on every keystroke keep theirs.
struct FuzzyText {
  FuzzyText() = default;
  FuzzyText(const QString& text, const FuzzySearchOptions& options);
  // From UTF-8, folding plain ASCII on the way in (the common case) without a second copy.
  static FuzzyText fromUtf8(std::string_view text, const FuzzySearchOptions& options);
  QString folded;
  QStringList words;
};

// A pattern made ready once for any number of texts: folded, with its character masks.
class BitapPattern {
 public:
  BitapPattern(const QString& pattern, const FuzzySearchOptions& options);
  // `text` must be folded as the options say (FuzzyText::folded).
  BitapResult search(const QString& text) const;

 private:
  std::uint32_t maskOf(char16_t c) const;

  FuzzySearchOptions options_;
  QString pattern_;
  bool long_ = false;
  std::array<std::uint32_t, 128> ascii_{};
  std::vector<std::pair<char16_t, std::uint32_t>> other_;
};

BitapResult bitapSearch(const QString& text, const QString& pattern,
                        const FuzzySearchOptions& options);

// Searches `count` items, each read through `keyText` (item index, key index) for every key.
// Results are ordered best first (stable) when the options ask for it, else in list order.
std::vector<FuzzyResult> fuzzySearch(
    const QString& pattern, std::size_t count, const std::vector<FuzzyKey>& keys,
    const std::function<QString(std::size_t item, std::size_t key)>& keyText,
    const FuzzySearchOptions& options);

// The same over texts made ready beforehand with the same options.
std::vector<FuzzyResult> fuzzySearchPrepared(
    const QString& pattern, std::size_t count, const std::vector<FuzzyKey>& keys,
    const std::function<const FuzzyText&(std::size_t item, std::size_t key)>& keyText,
    const FuzzySearchOptions& options);

}  // namespace meridale
