#pragma once

#include <chrono>
#include <optional>

#include <QColor>
#include <QString>

#include <core/model/entity.h>
#include <core/time/time_zone_location.h>
#include <records/clock.h>

namespace meridale {

class AppNumberFormat;

// The header's two lines: the title, and above it the subtitle (none: no subtitle line).
struct CardTitles {
  QString title;
  std::optional<QString> subtitle;
  bool operator==(const CardTitles&) const = default;
};

// `title` when given, else the display name, else the location's name. Without either of the
// first two the subtitle is the location's own subtitle; otherwise it is the location's name
// with its subtitle in parentheses.
CardTitles cardTitles(const Entity& entity, const std::optional<QString>& title);

// The entity's UTC offset at `instant` minus the user's at the same instant.
std::chrono::microseconds timeDifferenceAt(const TimeZoneLocation& mine,
                                           const TimeZoneLocation& theirs, TimePoint instant);

enum class DifferenceTone { ahead, behind, same };

// The chip under the title: "+5:30" on green, "-0:30" on red, no difference on grey.
struct DifferenceChip {
  QString text;
  DifferenceTone tone = DifferenceTone::same;
  // The fill, already at its 25 % opacity.
  QColor fill;
  bool operator==(const DifferenceChip&) const = default;
};

// `showZero` is the setting "show_zero_for_no_diff": "0:00" instead of `noDifferenceText`.
DifferenceChip differenceChip(std::chrono::microseconds difference, const AppNumberFormat& numbers,
                              bool showZero, const QString& noDifferenceText);

}  // namespace meridale
