#include "search/fuzzy_search.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>

namespace meridale {

namespace {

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

}  // namespace

BitapResult bitapSearch(const QString& rawText, const QString& rawPattern,
                        const FuzzySearchOptions& options) {
  const QString text = options.caseSensitive ? rawText : rawText.toLower();
  const QString pattern = options.caseSensitive ? rawPattern : rawPattern.toLower();
  if (text == pattern) return {true, 0};
  if (pattern.isEmpty()) return {true, 0.001};
  if (pattern.size() > options.maxPatternLength || pattern.size() > 32)
    return longPatternSearch(text, pattern, options);

  const int patternLength = static_cast<int>(pattern.size());
  const int textLength = static_cast<int>(text.size());
  const int expected = options.location;
  const int distance = options.distance;
  double threshold = options.threshold;

  // A nearby exact occurrence tightens the threshold at once.
  int best = static_cast<int>(text.indexOf(pattern, expected));
  if (best != -1) {
    threshold = std::min(bitapScore(patternLength, 0, best, expected, distance), threshold);
    best = static_cast<int>(text.lastIndexOf(pattern, expected + patternLength));
    if (best != -1)
      threshold = std::min(bitapScore(patternLength, 0, best, expected, distance), threshold);
  }

  std::unordered_map<char16_t, std::uint32_t> alphabet;
  for (int i = 0; i < patternLength; ++i)
    alphabet[pattern[i].unicode()] |= std::uint32_t{1} << (patternLength - i - 1);
  const std::uint32_t mask = std::uint32_t{1} << (patternLength - 1);

  best = -1;
  double finalScore = 1;
  int binMax = patternLength + textLength;
  std::vector<std::uint32_t> last;
  const auto at = [](const std::vector<std::uint32_t>& bits, int index) -> std::uint32_t {
    return index >= 0 && index < static_cast<int>(bits.size()) ? bits[index] : 0;
  };
  for (int errors = 0; errors < patternLength; ++errors) {
    // How far from the expected place a match with this many errors may still lie.
    int binMin = 0;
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
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(finish) + 2, 0);
    bits[finish + 1] = (std::uint32_t{1} << errors) - 1;
    for (int j = finish; j >= start; --j) {
      const int location = j - 1;
      std::uint32_t charMatch = 0;
      if (location < textLength) {
        const auto found = alphabet.find(text[location].unicode());
        if (found != alphabet.end()) charMatch = found->second;
      }
      bits[j] = ((bits[j + 1] << 1) | 1) & charMatch;
      if (errors != 0) bits[j] |= (((at(last, j + 1) | at(last, j)) << 1) | 1) | at(last, j + 1);
      if (bits[j] & mask) {
        finalScore = bitapScore(patternLength, errors, location, expected, distance);
        if (finalScore <= threshold) {
          threshold = finalScore;
          best = location;
          if (best <= expected) break;
          start = std::max(1, 2 * expected - best);
        }
      }
    }
    if (bitapScore(patternLength, errors + 1, expected, expected, distance) > threshold) break;
    last = std::move(bits);
  }
  return {best >= 0, finalScore == 0 ? 0.001 : finalScore};
}

std::vector<FuzzyResult> fuzzySearch(
    const QString& pattern, std::size_t count, const std::vector<FuzzyKey>& keys,
    const std::function<QString(std::size_t, std::size_t)>& keyText,
    const FuzzySearchOptions& options) {
  QStringList tokens;
  if (options.tokenize) {
    for (const QString& token : pattern.split(options.tokenSeparator)) {
      if (token.size() >= options.minTokenCharLength) tokens.push_back(token);
    }
  }

  std::vector<FuzzyResult> results;
  for (std::size_t item = 0; item < count; ++item) {
    bool found = false;
    double product = 1;
    double bestWeighted = 1;
    for (std::size_t key = 0; key < keys.size(); ++key) {
      const QString text = keyText(item, key);
      const BitapResult whole = bitapSearch(text, pattern, options);
      bool exists = false;
      double score = whole.score;
      if (!tokens.isEmpty()) {
        const QStringList words = text.split(options.tokenSeparator);
        double sum = 0;
        int scored = 0;
        for (const QString& token : tokens) {
          for (const QString& word : words) {
            const BitapResult piece = bitapSearch(word, token, options);
            if (piece.isMatch) exists = true;
            sum += piece.isMatch ? piece.score : 1.0;
            ++scored;
          }
        }
        if (scored > 0) score = (score + sum / scored) / 2;
      }
      if (!exists && !whole.isMatch) continue;
      found = true;
      const double weight = keys[key].weight;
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

}  // namespace meridale
