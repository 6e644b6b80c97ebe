#pragma once

#include <QCoroTask>
#include <QUrl>

#include <chrono>
#include <optional>
#include <string>

#include <core/model/reminder.h>
#include <nlohmann/json.hpp>

namespace meridale {

// Posts one labelled usage statistic per user action to the statistics endpoint. Nothing is
// retried and callers never see a failure: a statistic that cannot be delivered is lost (and
// written to the developer log, category "meridale.stats", at debug level).
class StatService {
 public:
  StatService() = delete;

  struct Config {
    // Empty: statistics are off and nothing is sent.
    QUrl endpoint;
    std::chrono::milliseconds timeout{10000};
  };
  // The endpoint of the build setting MERIDALE_STATS_BASE_URL with the path "/logStat".
  static Config defaultConfig();
  static const Config& config();
  static void configure(Config config);

  // Completes when the request has ended; true when the endpoint answered with a 2xx status.
  // `onFirebaseAnalytics` has no effect.
  static QCoro::Task<bool> postStat(std::string label,
                                    std::optional<nlohmann::ordered_json> additional = {},
                                    bool onFirebaseAnalytics = false);
  // Runs one of the posts below with nobody waiting for it; whatever it ends with is dropped.
  static void postInBackground(QCoro::Task<bool> posting);

  static QCoro::Task<bool> logAppOpen();
  // The program's start, once it runs: logAppOpen in the background and, when the usage events
  // are recorded, "event_app_opened".
  static void tellAppOpened();
  static QCoro::Task<bool> logSignedOut();
  static QCoro::Task<bool> logScreenView(std::string screenClass, std::string screenName);
  static QCoro::Task<bool> logEntityReordered();
  static QCoro::Task<bool> logMyCustomTimePicked();
  static QCoro::Task<bool> logMySliderSlid();
  static QCoro::Task<bool> logEntityDeleted();
  static QCoro::Task<bool> logOtherCustomTimePicked();
  static QCoro::Task<bool> logOtherSliderSlid();
  static QCoro::Task<bool> logReminderSet(bool fanOut, bool forEntity, ReminderLeadTime leadTime);
  static QCoro::Task<bool> logReminderUpdated(bool fanOut, bool forEntity,
                                              ReminderLeadTime leadTime);
  static QCoro::Task<bool> logOnboardingCompleted();
  static QCoro::Task<bool> logSignedIn();
  static QCoro::Task<bool> logContactUnlinked();
  static QCoro::Task<bool> logContactLinked();
  static QCoro::Task<bool> logSearch(std::string term);
  // `locationType` is the location's "type" code.
  static QCoro::Task<bool> logEntityAdded(std::string locationType, bool withIcon,
                                          bool withIconColor, bool withName);
  static QCoro::Task<bool> logEntityPictureChanged();
  // `locationType` only when the location changed.
  static QCoro::Task<bool> logEntityEdited(std::optional<std::string> locationType,
                                           bool iconChanged, bool colorChanged, bool nameChanged);
  static QCoro::Task<bool> logSystemTrayToggle(bool fromSystemTrayPage, bool enabled);
  static QCoro::Task<bool> logShare(std::string contentType, std::string itemId,
                                    std::string method);
  static QCoro::Task<bool> logOnboardingDemoCompleted();
  static QCoro::Task<bool> logAccountLinked();
  static QCoro::Task<bool> logAccountRegistered();
  static QCoro::Task<bool> logTimezoneChanged();
  static QCoro::Task<bool> logAccountDeleted();
  static QCoro::Task<bool> logProfilePictureChanged();
  static QCoro::Task<bool> logTagsFiltered();
  static QCoro::Task<bool> logWidgetClicked();
  static QCoro::Task<bool> logEntityViewed();
  static QCoro::Task<bool> logOnboardingStarted();
  static QCoro::Task<bool> logLocationPreviewed();

  // The request body: "label", then "fields" when there are any.
  static std::string body(const std::string& label,
                          const std::optional<nlohmann::ordered_json>& additional);
};

}  // namespace meridale
