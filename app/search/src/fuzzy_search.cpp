/*
 * Ranks items against a typed pattern with the Bitap algorithm; a lower score is a better match.
 * BitapPattern folds the pattern and builds its character masks once, then searches many texts,
 * which must already be folded with the same options. FuzzyText holds such a text and its words,
 * and fuzzySearchPrepared joins the scores of the whole pattern and its tokens for each item.
 * fuzzySearch does the same for plain strings by folding each one as it is asked for.
 */
#include "search/fuzzy_search.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace meridale {

namespace {

// The share of wrong characters plus the distance from the expected place. One error in a pattern
// of 4, found 10 places off with a distance of 100, scores 0.25 + 0.1 = 0.35. A distance of 0
// accepts no displacement, and also must not reach the division.
double bitapScore(int patternLength, int errors, int currentLocation, int expectedLocation,
                  int distance) {
  const double accuracy = static_cast<double>(errors) / patternLength;
  const int proximity = std::abs(expectedLocation - currentLocation);
  if (distance == 0) return proximity != 0 ? 1.0 : accuracy;
  return accuracy + static_cast<double>(proximity) / distance;
}

// Patterns too long for the bit masks match when the text holds any of their pieces.
BitapResult longPatternSearch(const QString& text, const QString& pattern,
                              const FuzzySearchOptions& options) {
  for (const QString& piece : pattern.split(options.tokenSeparator, Qt::SkipEmptyParts)) {
    if (text.contains(piece)) return {true, 0.5};
  }
  return {false, 1};
}

QString fold(const QString& text, const FuzzySearchOptions& options) {
  return options.caseSensitive ? text : text.toLower();
}

}  // namespace

FuzzyText::FuzzyText(const QString& text, const FuzzySearchOptions& options)
    : folded(fold(text, options)) {
  if (!options.tokenize) return;
  // Empty words between neighbouring separators are kept, and they count in the average that
  // fuzzySearchPrepared takes.
  for (const QString& word : text.split(options.tokenSeparator))
    words.push_back(fold(word, options));
}

FuzzyText FuzzyText::fromUtf8(std::string_view text, const FuzzySearchOptions& options) {
  const bool ascii = std::ranges::all_of(text, [](char c) { return (c & 0x80) == 0; });
  // The quick path below relies on one byte being one character and fills no words, so other text
  // and tokenized searches take the full constructor.
  if (!ascii || options.tokenize)
    return FuzzyText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), options);
  FuzzyText made;
  made.folded.resize(static_cast<qsizetype>(text.size()));
  QChar* out = made.folded.data();
  for (const char c : text) {
    const bool upper = !options.caseSensitive && c >= 'A' && c <= 'Z';
    *out++ = QLatin1Char(upper ? static_cast<char>(c + ('a' - 'A')) : c);
  }
  return made;
}

BitapPattern::BitapPattern(const QString& pattern, const FuzzySearchOptions& options)
    : options_(options), pattern_(fold(pattern, options)) {
  // A mask has 32 bits, one for each pattern character, so a longer pattern cannot use them
  // whatever the options allow.
  long_ = pattern_.size() > options.maxPatternLength || pattern_.size() > 32;
  if (long_) return;
  const int length = static_cast<int>(pattern_.size());
  for (int i = 0; i < length; ++i) {
    const char16_t c = pattern_[i].unicode();
    // The first character gets the highest bit: "abc" gives a = 4, b = 2, c = 1. A repeated
    // character collects its bits, so in "aba" the mask of a is 5.
    const std::uint32_t bit = std::uint32_t{1} << (length - i - 1);
    if (c < ascii_.size()) {
      ascii_[c] |= bit;
      continue;
    }
    auto found = std::find_if(other_.begin(), other_.end(),
                              [&](const auto& entry) { return entry.first == c; });
    if (found == other_.end())
      other_.emplace_back(c, bit);
    else
      found->second |= bit;
  }
}

std::uint32_t BitapPattern::maskOf(char16_t c) const {
  if (c < ascii_.size()) return ascii_[c];
  for (const auto& [character, mask] : other_) {
    if (character == c) return mask;
  }
  return 0;
}

BitapResult BitapPattern::search(const QString& text) const {
  const QString& pattern = pattern_;
  if (text == pattern) return {true, 0};
  // An empty pattern must leave here, before the division by its length and the shift by length -
  // 1. Its 0.001 ranks it just behind an equal text, which alone scores 0.
  if (pattern.isEmpty()) return {true, 0.001};
  if (long_) return longPatternSearch(text, pattern, options_);

  const int patternLength = static_cast<int>(pattern.size());
  const int textLength = static_cast<int>(text.size());
  const int expected = options_.location;
  const int distance = options_.distance;
  double threshold = options_.threshold;

  // A nearby exact occurrence tightens the threshold at once.
  int best = static_cast<int>(text.indexOf(pattern, expected));
  if (best != -1) {
    threshold = std::min(bitapScore(patternLength, 0, best, expected, distance), threshold);
    best = static_cast<int>(text.lastIndexOf(pattern, expected + patternLength));
    if (best != -1)
      threshold = std::min(bitapScore(patternLength, 0, best, expected, distance), threshold);
  }

  const std::uint32_t mask = std::uint32_t{1} << (patternLength - 1);

  // Two rows of bit masks, this error count's and the previous one's, reused from call to call:
  // the search runs for every item of a list on every keystroke.
  thread_local std::vector<std::uint32_t> rowA;
  thread_local std::vector<std::uint32_t> rowB;
  std::vector<std::uint32_t>* bitsRow = &rowA;
  std::vector<std::uint32_t>* lastRow = &rowB;
  std::size_t lastSize = 0;

  best = -1;
  double finalScore = 1;
  int binMax = patternLength + textLength;
  for (int errors = 0; errors < patternLength; ++errors) {
    // How far from the expected place a match with this many errors may still lie.
    int binMin = 0;
    // Binary search for the largest distance whose score still meets the threshold. More errors
    // only raise the score and the threshold only falls, so the reach found here is the upper
    // limit for the next round.
    int binMid = binMax;
    while (binMin < binMid) {
      if (bitapScore(patternLength, errors, expected + binMid, expected, distance) <= threshold)
        binMin = binMid;
      else
        binMax = binMid;
      binMid = (binMax - binMin) / 2 + binMin;
    }
    binMax = binMid;
    int start = std::max(1, expected - binMid + 1);
    const int finish = std::min(expected + binMid, textLength) + patternLength;
    std::vector<std::uint32_t>& bits = *bitsRow;
    const std::uint32_t* last = lastRow->data();
    const auto at = [&](int index) -> std::uint32_t {
      return index >= 0 && static_cast<std::size_t>(index) < lastSize ? last[index] : 0;
    };
    bits.assign(static_cast<std::size_t>(finish) + 2, 0);
    // Row j stands for text location j - 1. The seed past the end says that the last `errors`
    // pattern characters may be missing altogether.
    bits[finish + 1] = (std::uint32_t{1} << errors) - 1;
    for (int j = finish; j >= start; --j) {
      const int location = j - 1;
      const std::uint32_t charMatch = location < textLength ? maskOf(text[location].unicode()) : 0;
      // The scan runs from right to left, and bit k says that the last k + 1 pattern characters
      // match from here. For "abc" without errors, c gives 1, b gives 2 and a gives 4, which is
      // `mask`: the whole pattern starts at this location.
      bits[j] = ((bits[j + 1] << 1) | 1) & charMatch;
      // One more error than the previous row: a wrong character (j + 1, shifted), a pattern
      // character missing from the text (j, shifted) or an extra text character (j + 1 as it is).
      if (errors != 0) bits[j] |= (((at(j + 1) | at(j)) << 1) | 1) | at(j + 1);
      if (bits[j] & mask) {
        finalScore = bitapScore(patternLength, errors, location, expected, distance);
        if (finalScore <= threshold) {
          threshold = finalScore;
          best = location;
          if (best <= expected) break;
          // Left of the expected place only a similar distance is still worth scanning: with 10
          // expected and a match at 14, the scan ends at row 6.
          start = std::max(1, 2 * expected - best);
        }
      }
    }
    // Stops once another error would miss the threshold even at the expected place.
    if (bitapScore(patternLength, errors + 1, expected, expected, distance) > threshold) break;
    std::swap(bitsRow, lastRow);
    lastSize = static_cast<std::size_t>(finish) + 2;
  }
  return {best >= 0, finalScore == 0 ? 0.001 : finalScore};
}

BitapResult bitapSearch(const QString& rawText, const QString& rawPattern,
                        const FuzzySearchOptions& options) {
  return BitapPattern(rawPattern, options).search(fold(rawText, options));
}

std::vector<FuzzyResult> fuzzySearchPrepared(
    const QString& pattern, std::size_t count, const std::vector<FuzzyKey>& keys,
    const std::function<const FuzzyText&(std::size_t, std::size_t)>& keyText,
    const FuzzySearchOptions& options) {
  const BitapPattern whole(pattern, options);
  std::vector<BitapPattern> tokens;
  if (options.tokenize) {
    for (const QString& token : pattern.split(options.tokenSeparator)) {
      if (token.size() >= options.minTokenCharLength) tokens.emplace_back(token, options);
    }
  }

  std::vector<FuzzyResult> results;
  for (std::size_t item = 0; item < count; ++item) {
    bool found = false;
    double product = 1;
    double bestWeighted = 1;
    for (std::size_t key = 0; key < keys.size(); ++key) {
      const FuzzyText& text = keyText(item, key);
      const BitapResult wholeResult = whole.search(text.folded);
      bool exists = false;
      double score = wholeResult.score;
      if (!tokens.empty()) {
        // Every token meets every word, and a pair that fails counts 1. Two tokens that each equal
        // one of two words sum to 2 over 4 pairs, 0.5; with a whole-pattern score of 1 the key
        // gets 0.75.
        double sum = 0;
        int scored = 0;
        for (const BitapPattern& token : tokens) {
          for (const QString& word : text.words) {
            const BitapResult piece = token.search(word);
            if (piece.isMatch) exists = true;
            sum += piece.isMatch ? piece.score : 1.0;
            ++scored;
          }
        }
        if (scored > 0) score = (score + sum / scored) / 2;
      }
      if (!exists && !wholeResult.isMatch) continue;
      found = true;
      const double weight = keys[key].weight;
      // Keys of weight 1 multiply their scores; of the others the lowest weighted score counts,
      // and once below 1 it replaces the product. A score of 0 is raised to 0.001 so that the
      // weight still makes a difference.
      if (weight == 1) {
        product *= score;
      } else {
        bestWeighted = std::min(bestWeighted, (score == 0 ? 0.001 : score) * weight);
      }
    }
    if (found) results.push_back({item, bestWeighted == 1 ? product : bestWeighted});
  }
  if (options.sortByScore) {
    std::stable_sort(results.begin(), results.end(),
                     [](const FuzzyResult& a, const FuzzyResult& b) { return a.score < b.score; });
  }
  return results;
}

std::vector<FuzzyResult> fuzzySearch(
    const QString& pattern, std::size_t count, const std::vector<FuzzyKey>& keys,
    const std::function<QString(std::size_t, std::size_t)>& keyText,
    const FuzzySearchOptions& options) {
  // One buffer serves all texts: the returned reference holds only until the next call, which is
  // enough because fuzzySearchPrepared finishes with a key's text before asking for another.
  FuzzyText current;
  return fuzzySearchPrepared(
      pattern, count, keys,
      [&](std::size_t item, std::size_t key) -> const FuzzyText& {
        current = FuzzyText(keyText(item, key), options);
        return current;
      },
      options);
}

}  // namespace meridale
