#pragma once

#include <string>
#include <vector>

#include <QString>

#include <core/model/account.h>
#include <core/model/entity.h>
#include <records/clock.h>
#include <utils/app_date_format.h>
#include <utils/app_number_format.h>

namespace meridale {

class AppLocalizations;
class Box;

// What the share texts are written with: the user's time, date and digit formats, the clock that
// says what "now" is, and the web application's address (without a trailing slash).
struct ShareTextFormat {
  AppDateFormat dates;
  AppNumberFormat numbers;
  QString webAppUrl;
  const Clock* clock = &Clock::system();

  // The stored preferences of the box "settings" and the address this build links to.
  static ShareTextFormat detached(const Box& settings);
};

// The web application's address this build links to.
QString defaultWebAppUrl();

// A chat-ready text of an entity now: its name and place, its time and date and, when its place
// has a sunrise, noon and sunset, the four daily events with how long ago and until each; a link
// to the entity on the web application. Every line ends with a line break.
QString constructEntityShareMessage(const Entity& entity, const ShareTextFormat& format);

// The text of a tag group now: the tags, the group's average and median time, and a block per
// member (the user included) in order of their time of day; the daily events only for groups of
// at most five members.
QString constructBulkTagEntityShareMessage(const Account& account,
                                           const std::vector<std::string>& tags,
                                           const std::vector<Entity>& entities, const Entity& user,
                                           const ShareTextFormat& format);

// The subject of a shared entity: "Rita's current time from Meridale:".
QString entityShareSubject(const Entity& entity, const AppLocalizations& texts);
// The subject of a shared tag group, for its text and its picture alike: "#work, #family on
// Meridale:".
QString groupShareSubject(const std::vector<std::string>& tags, const AppLocalizations& texts);

}  // namespace meridale
