#include "core/resources/abbr_offset_search.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include <QString>

#include "core/resources/abbr_utc_offsets.h"

namespace meridale {

namespace {

// PCRE's \s is ASCII-only, while the ECMAScript pattern's \s also takes the Unicode spaces.
QString pcrePattern() {
  QString pattern =
      QString::fromUtf8(abbrOffsetPattern.data(), static_cast<qsizetype>(abbrOffsetPattern.size()));
  pattern.replace(QStringLiteral("\\s"),
                  QStringLiteral("[\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}"
                                 "\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}]"));
  return pattern;
}

std::optional<std::int64_t> digits(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  return std::abs(text.toLongLong());
}

// "+05:30", "-00:30", "+00": the offset text of the search's own labels.
std::string offsetLabel(std::int64_t totalMinutes) {
  const std::int64_t magnitude = std::abs(totalMinutes);
  const std::int64_t hours = magnitude / 60;
  const std::int64_t minutes = magnitude % 60;
  std::string label = totalMinutes < 0 ? "-" : "+";
  if (hours < 10) label += '0';
  label += std::to_string(hours);
  if (minutes != 0) {
    label += ':';
    if (minutes < 10) label += '0';
    label += std::to_string(minutes);
  }
  return label;
}

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  });
  return text;
}

}  // namespace

const QRegularExpression& abbrOffsetRegex() {
  static const QRegularExpression regex(pcrePattern());
  return regex;
}

AbbrRegexResult AbbrRegexResult::fromMatch(const QRegularExpressionMatch& match) {
  if (!match.hasMatch() || match.capturedStart(QStringLiteral("abbr")) < 0)
    throw std::invalid_argument("Invalid match");
  AbbrRegexResult result;
  result.abbr = match.captured(QStringLiteral("abbr")).toStdString();
  result.hours = digits(match.captured(QStringLiteral("hours")));
  // The unnamed group is the optional separator-and-minutes part.
  if (match.capturedStart(5) >= 0) {
    QString text = match.captured(QStringLiteral("minutes"));
    if (match.captured(5).startsWith(QLatin1Char('.'))) {
      // After a point the digits are a fraction of an hour: "5.5" is 5:30, "5.75" is 5:45.
      const double fraction = text.isEmpty() ? 0 : QStringLiteral("0.%1").arg(text).toDouble();
      const int minutes = static_cast<int>(std::lround(fraction * 60));
      text = QString::number(minutes).rightJustified(2, QLatin1Char('0'));
    }
    // After any other separator they are minutes, padded on the right: "5:3" is 5:30.
    while (text.size() < 2) text.append(QLatin1Char('0'));
    result.minutesText = text.toStdString();
    result.minutes = digits(text);
  }
  result.sign = match.captured(QStringLiteral("sign")) == QLatin1String("-") ? -1 : 1;
  if (result.hasOffset()) {
    const std::int64_t h = std::clamp<std::int64_t>(result.hours.value_or(0), 0, 24);
    const std::int64_t m = result.minutes.value_or(0);
    result.offset = std::chrono::minutes(result.sign * (h * 60 + m));
    result.roundedOffset = std::chrono::minutes(result.sign * (h * 60 + (m >= 30 ? 30 : 0)));
  }
  return result;
}

std::optional<AbbrRegexResult> AbbrRegexResult::fromString(std::string_view text) {
  const auto match =
      abbrOffsetRegex().match(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  if (!match.hasMatch()) return std::nullopt;
  return fromMatch(match);
}

std::vector<AbbrUTCOffsetPtr> findRelatedAbbrUTCOffsets(std::string_view text) {
  const QString trimmed =
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed();
  if (trimmed.isEmpty()) return {};
  const auto match = abbrOffsetRegex().match(trimmed);
  if (!match.hasMatch()) return {};
  const AbbrRegexResult query = AbbrRegexResult::fromMatch(match);

  const std::string key = upper(query.abbr);
  const auto& table = abbrUtcOffsets();
  const auto* own = table.find(key);
  if (own == nullptr || own->empty()) return {};
  if (!query.hasOffset()) return *own;

  std::string suffix = query.sign == -1 ? "-" : "+";
  suffix += query.hours ? std::to_string(*query.hours) : "00";
  if (query.minutesText) suffix += ":" + *query.minutesText;
  const std::int64_t exact = query.offset->count();

  std::vector<AbbrUTCOffsetPtr> results;
  for (const auto& entry : *own) {
    // The label shows the entry's own (exact) offset, so label and minutes always agree.
    const std::int64_t total = entry->offsetMinutes() + exact;
    // No clock is that far from UTC, and a location holding it could not be read back.
    if (std::abs(total) > kMaxOffsetMinutes) continue;
    const std::string label = offsetLabel(total);
    results.push_back(std::make_shared<const AbbrUTCOffset>(key + suffix, "From UTC" + label,
                                                            "UTC" + label, total));
  }
  // Related entries keep exactly the shifted offset: "UTC+5:45" is Nepal's, not India's +5:30.
  for (const auto& [tableKey, entries] : table) {
    for (const auto& candidate : entries) {
      for (const auto& entry : *own) {
        if (candidate->offsetMinutes() == entry->offsetMinutes() + exact)
          results.push_back(candidate);
      }
    }
  }
  return results;
}

}  // namespace meridale
