#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <records/clock.h>

#include "core/time/local_date_time.h"
#include "core/time/time_zone.h"

namespace meridale {

namespace detail {
class PosixZoneRule;
}

// How a wall-clock reading maps onto instants at a location.
enum class LocalTimeKind { unique, ambiguous, nonexistent };

struct LocalTimeResolution {
  LocalTimeKind kind = LocalTimeKind::unique;
  // unique: both the one instant. ambiguous (clocks turned back): the first and the second
  // occurrence. nonexistent (clocks jumped forward): the reading taken with the offset after the
  // jump (earlier) and with the offset before it (later), i.e. shifted back or forward by the gap.
  TimePoint earlier;
  TimePoint later;
};

// Which instant to take for an ambiguous or nonexistent reading. `compatible` takes the earlier
// of an overlap and the later of a gap, so a time in a gap moves forward by the gap's length.
enum class Disambiguation { compatible, earlier, later };

// A named place on the world's clocks: a zone of the database, or a location built from its own
// transition list (such as a fixed UTC offset). Shared by everyone who resolves to it; a database
// zone takes newer rules in place when the program moves to a newer release.
class TimeZoneLocation {
 public:
  // A location whose single zone holds at every instant.
  static std::shared_ptr<const TimeZoneLocation> fixed(std::string name,
                                                       std::chrono::seconds offset,
                                                       std::string abbreviation,
                                                       bool isDst = false);
  // A location from transition instants and, per transition, the index of the zone that starts
  // then. Before the first transition (or with none) the first standard zone holds.
  // Throws std::invalid_argument on lists that do not fit together.
  static std::shared_ptr<const TimeZoneLocation> fromTransitions(
      std::string name, std::vector<TimePoint> transitionAt,
      std::vector<std::size_t> transitionZone, std::vector<TimeZone> zones);
  // A zone of the database from its compiled zone file (TZif, version 2 or later); WorldMap makes
  // these from the built-in database. Throws std::invalid_argument on data that is not such a file.
  static std::shared_ptr<const TimeZoneLocation> fromZoneFile(std::string name,
                                                              std::string_view data);

  const std::string& name() const { return name_; }
  bool isFromDatabase() const { return fromDatabase_; }

  // The zone record in effect at the instant.
  TimeZone zoneAt(TimePoint instant) const;
  std::chrono::seconds offsetAt(TimePoint instant) const;
  LocalDateTime localAt(TimePoint instant) const;
  ZonedDateTime at(TimePoint instant) const;
  // The first instant after `instant` at which the zone record changes, if the data has one.
  std::optional<TimePoint> nextTransition(TimePoint instant) const;

  LocalTimeResolution resolve(const LocalDateTime& local) const;
  TimePoint toInstant(const LocalDateTime& local,
                      Disambiguation choice = Disambiguation::compatible) const;

  // The period of one zone record: [begin, end).
  struct Period {
    date::sys_seconds begin;
    date::sys_seconds end;
    TimeZone zone;
  };
  Period periodAt(date::sys_seconds instant) const;

  TimeZoneLocation(const TimeZoneLocation&) = delete;
  TimeZoneLocation& operator=(const TimeZoneLocation&) = delete;

 private:
  friend class WorldMap;
  // Newer rules of the same zone, taken over in place when the database moves to a newer
  // release, so that every holder of the location follows them. UI thread only.
  void adopt(const TimeZoneLocation& newer) const;

  TimeZoneLocation() = default;
  static std::shared_ptr<TimeZoneLocation> build(std::string name,
                                                 std::vector<TimePoint> transitionAt,
                                                 std::vector<std::size_t> transitionZone,
                                                 std::vector<TimeZone> zones);
  std::size_t firstZoneIndex() const;

  std::string name_;
  bool fromDatabase_ = false;
  // The rules, replaced only by adopt().
  mutable std::vector<date::sys_seconds> transitionAt_;
  mutable std::vector<std::size_t> transitionZone_;
  mutable std::vector<TimeZone> zones_;
  // A database zone's rule for the years after its file's last transition, if it has daylight time.
  mutable std::shared_ptr<const detail::PosixZoneRule> laterRule_;
};

}  // namespace meridale
