/*
 * Writes the plain-text messages and the subjects for sharing one entity or a tagged group. Both
 * messages use the same pieces: a header, the local time and date, a sentence if a solar event is
 * near, and a block for each event with the time since and until it. The group message first gets
 * its order, average and median from calculateGroupInfo. Settings, web address and time come in
 * through ShareTextFormat, whose clock is read several times while a message is built.
 */
#include "share/share_texts.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>

#include <box_store/box.h>
#include <l10n/app_localizations.h>

#include "share/passport_utils.h"
#include "share_build_settings.h"

namespace meridale {

namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr double kDayMs = 86'400'000.0;

QString placeText(const Entity& entity) {
  const LocationModel& location = *entity.userLocation();
  // With a display name the header starts with that name, so the place needs the location's name
  // too. Without one memberDisplayText already gives the location's name, and just the subtitle is
  // left to add.
  if (entity.displayName()) {
    QString place = QString::fromStdString(location.name());
    if (const auto subtitle = location.subtitle()) {
      place += QStringLiteral(" (") + QString::fromStdString(*subtitle) + QLatin1Char(')');
    }
    return place;
  }
  return QString::fromStdString(location.subtitle().value_or(std::string()));
}

// "Name - Place": without a place (an unnamed entity whose location has no subtitle) the name
// stands alone, so no blank is ever doubled or left before what follows.
QString headerText(const Entity& entity) {
  const QString place = placeText(entity);
  const QString name = memberDisplayText(entity);
  return place.isEmpty() ? name : name + QStringLiteral(" - ") + place;
}

ZonedDateTime nowIn(const Entity& entity, const Clock& clock) {
  return entity.userLocation()->locationOr()->at(clock.now());
}

double dayFraction(seconds event) {
  return static_cast<double>(duration_cast<milliseconds>(event).count()) / kDayMs;
}

// Within 0.01 of a day (14.4 minutes) of sunrise, noon or sunset, tested in that order.
std::optional<QString> currentlySentence(const Entity& entity, const ZonedDateTime& now) {
  const LocationModel& location = *entity.userLocation();
  // Must come before the array below, which dereferences sunrise, noon and sunset.
  if (!location.hasSolarEvents()) return std::nullopt;
  const double f = static_cast<double>(now.local.timeOfDay().count()) / kDayMs;
  const QString name = QString::fromStdString(location.name());
  const std::array<std::pair<seconds, const char*>, 3> events{{
      {*location.sunrise(), "sunrise"},
      {*location.noon(), "noon"},
      {*location.sunset(), "sunset"},
  }};
  for (const auto& [event, word] : events) {
    // With sunrise at 06:00 (0.25), 06:14 is 0.2597 and matches; 06:15 is 0.2604 and does not.
    if (std::abs(f - dayFraction(event)) <= 0.01) {
      return QStringLiteral("It's currently %1 in %2.").arg(QLatin1String(word), name);
    }
  }
  return std::nullopt;
}

// The event's time today in the entity's zone.
QString eventTime(const ZonedDateTime& now, seconds event, const ShareTextFormat& format) {
  LocalDateTime at = now.local;
  const std::int64_t s = event.count();
  // Keeps today's date and replaces the time of day: 24,330 seconds become 6:45:30. The event must
  // lie within one day, or the hour would pass 23.
  at.hour = static_cast<int>(s / 3600);
  at.minute = static_cast<int>((s / 60) % 60);
  at.second = static_cast<int>(s % 60);
  at.millisecond = 0;
  return format.dates.time(at);
}

// The "Last" and "Next" lines of one event, each after `indent`.
QString lastNextLines(const Entity& entity, seconds event, const QString& indent,
                      const ShareTextFormat& format) {
  // Reads the clock anew instead of taking the caller's now. At 10:00 an event at 06:00 gives
  // "Last: 4 hrs ago." and "Next: 20 hrs from now."
  const EventTimes times = calculateEventTimes(entity, event, *format.clock);
  return indent + QStringLiteral("Last: ") + formatDuration(times.last, format.numbers) +
         QStringLiteral(" ago.\n") + indent + QStringLiteral("Next: ") +
         formatDuration(times.next, format.numbers) + QStringLiteral(" from now.\n");
}

// Holds the event both ways: as a finished title and as seconds since midnight, which
// lastNextLines needs for its sums.
struct EventBlock {
  QString title;
  seconds event;
};

// Callers check hasSolarEvents first, as three of the four blocks dereference the location's event
// times.
std::array<EventBlock, 4> eventBlocks(const Entity& entity, const ZonedDateTime& now,
                                      const ShareTextFormat& format) {
  const LocationModel& location = *entity.userLocation();
  return {{
      {QStringLiteral("🌑 Midnight: 12:00 AM"), seconds(0)},
      {QStringLiteral("🌅 Sunrise: ") + eventTime(now, *location.sunrise(), format),
       *location.sunrise()},
      {QStringLiteral("☀️ High Noon: ") + eventTime(now, *location.noon(), format),
       *location.noon()},
      {QStringLiteral("🌇 Sunset: ") + eventTime(now, *location.sunset(), format),
       *location.sunset()},
  }};
}

QString timeAndDate(const ZonedDateTime& at, const ShareTextFormat& format) {
  return formattedTime(at, format.dates) + QStringLiteral(" - ") + formattedDate(at, format.dates);
}

}  // namespace

ShareTextFormat ShareTextFormat::detached(const Box& settings) {
  // The clock is held as a pointer, so one put in its place must outlive the building of the
  // message.
  return {AppDateFormat::detached(settings), *AppNumberFormat::detached(settings),
          defaultWebAppUrl(), &Clock::system()};
}

QString defaultWebAppUrl() {
  return QStringLiteral(MERIDALE_WEB_APP_URL);
}

QString constructEntityShareMessage(const Entity& entity, const ShareTextFormat& format) {
  const ZonedDateTime now = nowIn(entity, *format.clock);
  QString text = headerText(entity) + QStringLiteral(" on Meridale:\n\n") +
                 timeAndDate(now, format) + QLatin1Char('\n');
  // A location without solar events gets no blocks at all, midnight included.
  if (entity.userLocation()->hasSolarEvents()) {
    if (const auto sentence = currentlySentence(entity, now)) text += *sentence + QLatin1Char('\n');
    for (const EventBlock& block : eventBlocks(entity, now, format)) {
      text += QLatin1Char('\n') + block.title + QLatin1Char('\n') +
              lastNextLines(entity, block.event, QStringLiteral("\t"), format);
    }
  }
  text += QStringLiteral("\n\n👉🏻 View more @ ") + format.webAppUrl +
          QStringLiteral("/entity/") + QString::fromStdString(entity.id()) + QLatin1Char('\n');
  return text;
}

QString constructBulkTagEntityShareMessage(const Account& account,
                                           const std::vector<std::string>& tags,
                                           const std::vector<Entity>& entities, const Entity& user,
                                           const ShareTextFormat& format) {
  QString text = constructTagTitle(tags) + QStringLiteral(" on Meridale:\n");
  // An empty shown time means now, so a time pinned in the app has no effect here. This call also
  // adds the user to the group.
  const GroupInfo info = calculateGroupInfo(entities, std::nullopt, user, *format.clock);
  text += QStringLiteral("\nAverage Time: ") + timeAndDate(info.averageTime, format) +
          QStringLiteral("\nMedian Time: ") + timeAndDate(info.medianTime, format) +
          QLatin1Char('\n');
  // The user counts as well: with four others the blocks stay, with a fifth they go for everyone,
  // while times and tags remain.
  const bool withEvents = info.sortedEntities.size() <= 5;
  for (const Entity& member : info.sortedEntities) {
    const ZonedDateTime now = nowIn(member, *format.clock);
    text += QLatin1Char('\n') + headerText(member) + QStringLiteral(":\n\t") +
            timeAndDate(now, format) + QLatin1Char('\n');
    if (withEvents && member.userLocation()->hasSolarEvents()) {
      if (const auto sentence = currentlySentence(member, now)) {
        text += QLatin1Char('\t') + *sentence + QLatin1Char('\n');
      }
      for (const EventBlock& block : eventBlocks(member, now, format)) {
        text += QLatin1Char('\t') + block.title + QLatin1Char('\n') +
                lastNextLines(member, block.event, QStringLiteral("\t\t"), format);
      }
    }
    const std::vector<std::string>* memberTags = account.tags().find(member.id());
    // An entity with no entry and one with an empty list both get no tag line.
    if (memberTags != nullptr && !memberTags->empty()) {
      text += QLatin1Char('\t') + constructTagTitle(*memberTags) + QLatin1Char('\n');
    }
  }
  text += QStringLiteral("\n\n👉🏻 View more @ ") + format.webAppUrl + QStringLiteral("/\n");
  return text;
}

// Subjects come from the localized texts, whereas the message bodies above are fixed English.
QString entityShareSubject(const Entity& entity, const AppLocalizations& texts) {
  return texts.entityUiShareSubject(memberDisplayText(entity));
}

QString groupShareSubject(const std::vector<std::string>& tags, const AppLocalizations& texts) {
  return texts.entityUiShareTagSubject(constructTagTitle(tags));
}

}  // namespace meridale
