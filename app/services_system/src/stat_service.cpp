/*
 * Sends usage statistics as small JSON posts to one configured endpoint. The log methods choose a
 * label and fields and go through postStat, which builds the body, sends it and reports success as
 * a bool. Failures while sending end up in the debug log. Without an endpoint nothing is sent.
 * tellAppOpened also counts the event in the local recorder.
 */
#include "services_system/stat_service.h"

#include <qcoronetworkreply.h>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <array>

#include "services_system/events_recorder.h"
#include "stats_build_settings.h"

// The threshold is info, so the debug lines of logFailure appear only when debug output is turned
// on for this category.
Q_LOGGING_CATEGORY(lcStats, "meridale.stats", QtInfoMsg)

namespace meridale {
namespace {

using Json = nlohmann::ordered_json;

// Filled with defaultConfig() at first use and shared by the whole process; configure replaces its
// contents.
StatService::Config& currentConfig() {
  static StatService::Config config = StatService::defaultConfig();
  return config;
}

void logFailure(const QString& error) {
  qCDebug(lcStats).noquote() << "Failed to post stat to cloud function";
  qCDebug(lcStats).noquote() << error;
}

// The value of the lead time is the index, so the order of the names must match the values of
// ReminderLeadTime. at() throws std::out_of_range for a value above 9; a negative one turns into a
// huge index in the cast and throws as well.
std::string leadTimeName(ReminderLeadTime leadTime) {
  static constexpr std::array<const char*, 10> names = {
      "exact",       "oneMinute",  "twoMinutes",     "threeMinutes",  "fourMinutes",
      "fiveMinutes", "tenMinutes", "fifteenMinutes", "thirtyMinutes", "oneHour"};
  return names.at(static_cast<std::size_t>(leadTime.value()));
}

// Shared by the set and updated statistics, so both carry the same fields. ordered_json keeps them
// in the order written here.
Json reminderFields(bool fanOut, bool forEntity, ReminderLeadTime leadTime) {
  Json fields = Json::object();
  fields["fan_out"] = fanOut;
  fields["lead_time"] = leadTimeName(leadTime);
  fields["for_entity"] = forEntity;
  return fields;
}

}  // namespace

StatService::Config StatService::defaultConfig() {
  const QString base = QStringLiteral(MERIDALE_STATS_BASE_URL);
  // Without a base URL in the build settings the config keeps its defaults, and no endpoint is
  // filled in here.
  if (base.isEmpty()) return {};
  // The path is joined on as plain text, so the base URL has to come without a closing slash. The
  // time limit is ten seconds.
  return {QUrl(base + QStringLiteral("/logStat")), std::chrono::milliseconds(10000)};
}

// The reference points at the shared object, so it shows the values of later configure calls too.
const StatService::Config& StatService::config() {
  return currentConfig();
}

// Posts already under way are not affected, since each works on the copy it took at its start.
void StatService::configure(Config config) {
  currentConfig() = std::move(config);
}

// fields is left out when it is absent or empty, so a statistic without details sends only its
// label, such as {"label":"signed_in"}.
std::string StatService::body(const std::string& label, const std::optional<Json>& additional) {
  Json body = Json::object();
  body["label"] = label;
  if (additional && !additional->empty()) body["fields"] = *additional;
  return body.dump();
}

// Gives true only when the server answered with a status from 200 to 299. The label and fields are
// taken by value, so they stay valid while the coroutine is suspended.
QCoro::Task<bool> StatService::postStat(std::string label, std::optional<Json> additional, bool) {
  // Copied, because configure may replace the shared config during the wait; the messages below
  // still name the endpoint that was used.
  const Config config = currentConfig();
  if (config.endpoint.isEmpty()) co_return false;
  QByteArray payload;
  try {
    // dump throws on text that is not valid UTF-8. Such a statistic is logged and dropped before
    // any network work starts.
    payload = QByteArray::fromStdString(body(label, additional));
  } catch (const std::exception& e) {
    logFailure(QString::fromUtf8(e.what()));
    co_return false;
  }

  // One client per statistic, gone with it.
  QNetworkAccessManager http;
  QNetworkRequest request(config.endpoint);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  QNetworkReply* reply = http.post(request, payload);
  bool timedOut = false;
  QTimer deadline;
  deadline.setSingleShot(true);
  // With reply as the context object the handler is disconnected when the reply goes away. The
  // captured reference is to a local that lives on in the suspended coroutine.
  QObject::connect(&deadline, &QTimer::timeout, reply, [&timedOut, reply] {
    // Set before abort(), which makes the reply finish and can resume the coroutine at once; the
    // check after the wait has to see the flag by then.
    timedOut = true;
    reply->abort();
  });
  // The limit covers the whole exchange, from sending until the reply has finished, not just the
  // wait for the first byte.
  deadline.start(config.timeout);
  co_await reply;
  deadline.stop();
  // Deletion waits for the event loop, so the reply can still be read below, where the coroutine
  // does not suspend again.
  reply->deleteLater();

  // Checked before the status, because headers may have arrived before the deadline and would make
  // an aborted exchange look answered.
  if (timedOut) {
    logFailure(QStringLiteral("No answer from %1 within %2 ms")
                   .arg(config.endpoint.toString())
                   .arg(config.timeout.count()));
    co_return false;
  }
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // No status means that no HTTP answer came, as when the host cannot be reached; errorString()
  // then holds the reason.
  if (!status.isValid()) {
    logFailure(reply->errorString());
    co_return false;
  }
  const int code = status.toInt();
  // 204 passes, while 404 and 500 are logged and give false.
  if (code < 200 || code > 299) {
    logFailure(QStringLiteral("HTTP status %1 from %2").arg(code).arg(config.endpoint.toString()));
    co_return false;
  }
  co_return true;
}

void StatService::postInBackground(QCoro::Task<bool> posting) {
  // The task is passed as a parameter because parameters are moved into the coroutine's own frame.
  // A capture would belong to the temporary lambda, which is gone by the time the coroutine
  // resumes.
  [](QCoro::Task<bool> running) -> QCoro::Task<void> {
    try {
      // Nobody waits for the result, so the bool is dropped and an exception ends here.
      co_await std::move(running);
    } catch (...) {
    }
  }(std::move(posting));
}

QCoro::Task<bool> StatService::logAppOpen() {
  return postStat("app_opened");
}
void StatService::tellAppOpened() {
  postInBackground(logAppOpen());
  // Recording also wakes the recorder's listeners, and with them the registered event triggers.
  // Without a recorder only the post is made, because instance() would throw.
  if (EventsRecorder::isInitialized()) EventsRecorder::instance().recordEvent("event_app_opened");
}
QCoro::Task<bool> StatService::logSignedOut() {
  return postStat("signed_out");
}

QCoro::Task<bool> StatService::logScreenView(std::string screenClass, std::string screenName) {
  Json fields = Json::object();
  fields["screen_class"] = std::move(screenClass);
  fields["screen_name"] = std::move(screenName);
  // This method is not a coroutine itself; it moves the finished fields into postStat and returns
  // that task to the caller.
  return postStat("screen_view", std::move(fields));
}

QCoro::Task<bool> StatService::logEntityReordered() {
  return postStat("entity_reordered");
}
QCoro::Task<bool> StatService::logMyCustomTimePicked() {
  return postStat("my_custom_time_picked");
}
QCoro::Task<bool> StatService::logMySliderSlid() {
  return postStat("my_slider_slid");
}
QCoro::Task<bool> StatService::logEntityDeleted() {
  return postStat("entity_deleted");
}
QCoro::Task<bool> StatService::logOtherCustomTimePicked() {
  return postStat("other_custom_time_picked");
}
QCoro::Task<bool> StatService::logOtherSliderSlid() {
  return postStat("other_slider_slid");
}

QCoro::Task<bool> StatService::logReminderSet(bool fanOut, bool forEntity,
                                              ReminderLeadTime leadTime) {
  // The fields are built before postStat is called, so an out-of-range lead time throws from this
  // call and not when the task is awaited.
  return postStat("reminder_set", reminderFields(fanOut, forEntity, leadTime));
}

QCoro::Task<bool> StatService::logReminderUpdated(bool fanOut, bool forEntity,
                                                  ReminderLeadTime leadTime) {
  // Differs from logReminderSet only in the label, and throws in the same way for a lead time out
  // of range.
  return postStat("reminder_updated", reminderFields(fanOut, forEntity, leadTime));
}

QCoro::Task<bool> StatService::logOnboardingCompleted() {
  return postStat("onboarding_completed");
}
QCoro::Task<bool> StatService::logSignedIn() {
  return postStat("signed_in");
}
QCoro::Task<bool> StatService::logContactUnlinked() {
  return postStat("contact_unlinked");
}
QCoro::Task<bool> StatService::logContactLinked() {
  return postStat("contact_linked");
}

// An empty term is still sent as an empty search_term, since only an empty fields object is left
// out.
QCoro::Task<bool> StatService::logSearch(std::string term) {
  Json fields = Json::object();
  fields["search_term"] = std::move(term);
  return postStat("search", std::move(fields));
}

// The flags come in as icon, colour, name but are written with the name first. All three are
// bools, so swapped arguments compile without complaint.
QCoro::Task<bool> StatService::logEntityAdded(std::string locationType, bool withIcon,
                                              bool withIconColor, bool withName) {
  Json fields = Json::object();
  fields["with_name"] = withName;
  fields["with_icon"] = withIcon;
  fields["with_icon_color"] = withIconColor;
  fields["location_type"] = std::move(locationType);
  return postStat("entity_added", std::move(fields));
}

QCoro::Task<bool> StatService::logEntityPictureChanged() {
  return postStat("entity_picture_changed");
}

// Uses the field names of logEntityAdded, but fills them from the changed flags, so the label
// decides how they are to be read.
QCoro::Task<bool> StatService::logEntityEdited(std::optional<std::string> locationType,
                                               bool iconChanged, bool colorChanged,
                                               bool nameChanged) {
  Json fields = Json::object();
  fields["with_name"] = nameChanged;
  fields["with_icon"] = iconChanged;
  fields["with_icon_color"] = colorChanged;
  // Without a location type the key is missing altogether, not null.
  if (locationType) fields["location_type"] = std::move(*locationType);
  return postStat("entity_edited", std::move(fields));
}

// The new setting is sent twice, in the label and in setting_value: switching on sends
// system_tray_enabled with the text enabled, not a bool.
QCoro::Task<bool> StatService::logSystemTrayToggle(bool fromSystemTrayPage, bool enabled) {
  Json fields = Json::object();
  fields["from_system_tray_page"] = fromSystemTrayPage;
  fields["setting_value"] = enabled ? "enabled" : "disabled";
  return postStat(enabled ? "system_tray_enabled" : "system_tray_disabled", std::move(fields));
}

// The three texts are passed on as given, and an empty one is sent too.
QCoro::Task<bool> StatService::logShare(std::string contentType, std::string itemId,
                                        std::string method) {
  Json fields = Json::object();
  fields["content_type"] = std::move(contentType);
  fields["item_id"] = std::move(itemId);
  fields["method"] = std::move(method);
  return postStat("share", std::move(fields));
}

// Has a label of its own, so the demo is counted apart from onboarding_completed.
QCoro::Task<bool> StatService::logOnboardingDemoCompleted() {
  return postStat("onboarding_demo_completed");
}
QCoro::Task<bool> StatService::logAccountLinked() {
  return postStat("account_linked");
}
QCoro::Task<bool> StatService::logAccountRegistered() {
  return postStat("account_registered");
}
QCoro::Task<bool> StatService::logTimezoneChanged() {
  return postStat("timezone_changed");
}
QCoro::Task<bool> StatService::logAccountDeleted() {
  return postStat("account_deleted");
}
QCoro::Task<bool> StatService::logProfilePictureChanged() {
  return postStat("profile_picture_changed");
}
// Only posts. Unlike tellAppOpened it leaves the local counters alone, so event_tags_filtered has
// to be recorded separately through EventsRecorder.
QCoro::Task<bool> StatService::logTagsFiltered() {
  return postStat("tags_filtered");
}
QCoro::Task<bool> StatService::logWidgetClicked() {
  return postStat("widget_clicked");
}
QCoro::Task<bool> StatService::logEntityViewed() {
  return postStat("entity_viewed");
}
QCoro::Task<bool> StatService::logOnboardingStarted() {
  return postStat("onboarding_started");
}
QCoro::Task<bool> StatService::logLocationPreviewed() {
  return postStat("location_previewed");
}

}  // namespace meridale
