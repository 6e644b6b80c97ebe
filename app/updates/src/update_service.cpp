/*
 * Runs the app's update checks through an update facility, compares the installed version with a
 * required minimum and shows the changelog. Initialisation registers the service as the facility's
 * listener, then sets the feed and the interval. A check the user asks for sets explicitCheck_,
 * and the first event that settles it, or an exception, reaches the user through tell(), which
 * clears the flag; other checks are just logged. Coroutines copy what they need from deps_ before
 * the first co_await, since the service may be destroyed while they are suspended. The start...
 * methods are their fire-and-forget forms.
 */
#include "updates/update_service.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <exception>
#include <utility>

#include <tazel_logger/tazel_logger.h>

#include "update_build_settings.h"
#include "updates/semantic_version.h"

namespace meridale {

namespace {

ErrorLogOptions failure(std::exception_ptr error) {
  return {.error = LogError::of(error), .stackTrace = StackTrace::current(1)};
}

// Runs a task nobody waits for; the operations catch their own failures, this is the backstop.
void detach(QCoro::Task<void> task) {
  // The task is a parameter, so the coroutine frame owns it. A capture would live in the lambda
  // object, which is gone after this statement while the coroutine may still be suspended.
  [](QCoro::Task<void> task) -> QCoro::Task<void> {
    try {
      co_await std::move(task);
    } catch (...) {
      TazelLogger::error<UpdateService>("Unhandled async error", failure(std::current_exception()));
    }
  }(std::move(task));
}

}  // namespace

UpdateService::UpdateService(Dependencies dependencies) : deps_(std::move(dependencies)) {
  if (!deps_.installedVersion) deps_.installedVersion = &UpdateService::applicationVersion;
  if (!deps_.quitForUpdate) {
    // Queued, so the event that asked for it finishes first; the loop's end runs the orderly exit.
    deps_.quitForUpdate = [] { QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); }); };
  }
}

UpdateService::~UpdateService() {
  // The facility must never call a listener that is gone.
  if (listening_ && deps_.facility) detach(deps_.facility->removeUpdaterListener(this));
}

QUrl UpdateService::defaultFeed() {
  const QString host = QStringLiteral(MERIDALE_UPDATE_DOWNLOAD_HOST);
  // Without a host the feed is an empty URL, which checkForUpdatesExplicitly() answers with
  // noFeed.
  if (host.isEmpty()) return {};
  return QUrl(host + QStringLiteral("/meridale/releases/windows/appcast.xml"));
}

std::string UpdateService::applicationVersion() {
  const QString version = QCoreApplication::applicationVersion();
  if (version.isEmpty()) throw std::runtime_error("The package information has no version.");
  return version.toStdString();
}

void UpdateService::setUnsupportedVersion(bool value) {
  unsupportedVersion_ = value;
  // The field still changes after disposal; just the signal is held back.
  if (!streamsClosed_) emit unsupportedVersionStream(value);
}

void UpdateService::setNewVersionAvailable(bool value) {
  newVersionAvailable_ = value;
  if (!streamsClosed_) emit newVersionAvailableStream(value);
}

QCoro::Task<void> UpdateService::initAutoUpdater() {
  if (!usesSparkle()) co_return;
  const std::shared_ptr<UpdateFacility> facility = deps_.facility;
  const QUrl feed = deps_.feed;
  // Guards the write to listening_ below: the service may be destroyed while the registration is
  // awaited.
  QPointer<UpdateService> self(this);
  try {
    co_await facility->addUpdaterListener(this);
    // Set after the registration succeeded, so neither the destructor nor onDispose() removes a
    // listener that was not added. If it throws, the feed and the interval are not set either.
    if (self) self->listening_ = true;
    co_await facility->setFeedURL(feed);
    co_await facility->setScheduledCheckInterval(kScheduledCheckInterval);
  } catch (...) {
    TazelLogger::error<UpdateService>("Failed to initialize Sparkle auto updater",
                                      failure(std::current_exception()));
  }
}

// Leaves explicitCheck_ alone, so unless an explicit check is still open the result is logged and
// the user is not told.
QCoro::Task<void> UpdateService::checkForUpdatesWithSparkle() {
  const std::shared_ptr<UpdateFacility> facility = deps_.facility;
  try {
    co_await facility->checkForUpdates(false);
  } catch (...) {
    TazelLogger::error<UpdateService>("Failed to check for updates via Sparkle",
                                      failure(std::current_exception()));
  }
}

QCoro::Task<void> UpdateService::checkForUpdatesExplicitly() {
  if (deps_.feed.isEmpty()) {
    // Nothing to check against: said as it is, not logged as a failure.
    TazelLogger::info<UpdateService>("No update feed is set; nothing to check.");
    tell(UpdateCheckOutcome::noFeed);
    co_return;
  }
  const std::shared_ptr<UpdateFacility> facility = deps_.facility;
  QPointer<UpdateService> self(this);
  // Set before the await, because the facility can report events while the check is still running.
  explicitCheck_ = true;
  try {
    co_await facility->checkForUpdates(false);
  } catch (...) {
    TazelLogger::error<UpdateService>("Failed to check for updates via Sparkle",
                                      failure(std::current_exception()));
    // An "error" event may have answered already and cleared the flag; testing it again keeps the
    // user from hearing of one failure twice.
    if (self && self->explicitCheck_) self->tell(UpdateCheckOutcome::failed);
  }
}

QCoro::Task<void> UpdateService::goToUpdateSource() {
  return checkForUpdatesExplicitly();
}

void UpdateService::tell(UpdateCheckOutcome outcome, const std::string& version) {
  // One answer for each explicit check: after "update-available" has been told as newVersion, an
  // "error" from the download that follows is logged but not told.
  explicitCheck_ = false;
  if (deps_.tellCheckOutcome) deps_.tellCheckOutcome(outcome, version);
}

void UpdateService::checkAppVersion() {
  try {
    const std::optional<std::string> minimum = deps_.minAppVersion();
    // The whole installed version, build number included: cutting it at "+" would let any
    // minimum with a build number lock the current build.
    const SemanticVersion installed = SemanticVersion::parse(deps_.installedVersion());
    // No minimum leaves the flag as it was, so an earlier lock is not lifted. The installed
    // version is parsed before this, so a malformed one is logged even when there is no minimum.
    if (!minimum) return;
    // With 2.1.0+73 installed, a minimum of 2.2.0 locks the app and 2.1.0 does not, as a build
    // number ranks above none.
    if (SemanticVersion::parse(*minimum) > installed) {
      setUnsupportedVersion(true);
    } else if (unsupportedVersion_) {
      setUnsupportedVersion(false);
    }
  } catch (...) {
    TazelLogger::error<UpdateService>("Failed to check app version",
                                      failure(std::current_exception()));
  }
}

// Gives true when the fetch worked, even if there was no changelog or no context to show it in,
// and false after a failure.
QCoro::Task<bool> UpdateService::fetchAndShowLatestChangelog() {
  const std::shared_ptr<ChangelogSource> changelogs = deps_.changelogs;
  const std::shared_ptr<ChangelogPresenter> presenter = deps_.presenter;
  // Carries the exception out of the handler, because C++ does not allow co_await inside a catch
  // block and showing the error needs one.
  std::exception_ptr error;
  try {
    const std::optional<Changelog> latest = co_await changelogs->latest();
    if (latest && presenter->hasContext()) presenter->showWhatsNew(*latest);
    co_return true;
  } catch (...) {
    error = std::current_exception();
  }
  TazelLogger::error<UpdateService>("Failed to fetch latest changelog", failure(error));
  if (presenter->hasContext()) co_await presenter->showChangelogError();
  co_return false;
}

QCoro::Task<void> UpdateService::onDispose() {
  if (usesSparkle() && listening_) {
    // Cleared before the await, so a destructor that runs meanwhile does not ask for the removal
    // again.
    listening_ = false;
    const std::shared_ptr<UpdateFacility> facility = deps_.facility;
    co_await facility->removeUpdaterListener(this);
  }
  // Written after the await, so the caller must keep the service alive until this task finishes.
  streamsClosed_ = true;
}

// Turns facility events into log lines and, during an explicit check, into an answer for the user.
// Kinds not named here are ignored.
void UpdateService::onUpdaterEvent(const UpdateEvent& event) {
  const auto version = [&event] {
    return event.appcastItem ? event.appcastItem->versionString : std::string("?");
  };
  if (event.kind == "error") {
    TazelLogger::error<UpdateService>("Sparkle reported an error: " +
                                      event.error.value_or("unknown"));
    if (explicitCheck_) tell(UpdateCheckOutcome::failed);
  } else if (event.kind == "checking-for-update") {
    TazelLogger::info<UpdateService>("Sparkle is checking the appcast for updates.");
  } else if (event.kind == "update-available") {
    TazelLogger::info<UpdateService>("Sparkle found version " + version() + ".");
    if (explicitCheck_) tell(UpdateCheckOutcome::newVersion, version());
  } else if (event.kind == "update-not-available") {
    TazelLogger::info<UpdateService>("Sparkle found no newer version.");
    if (explicitCheck_) tell(UpdateCheckOutcome::upToDate);
  } else if (event.kind == "update-downloaded") {
    TazelLogger::info<UpdateService>("Sparkle downloaded version " + version() + ".");
  } else if (event.kind == "before-quit-for-update") {
    TazelLogger::info<UpdateService>(
        "WinSparkle is installing an update; quitting so it can replace the exe.");
    deps_.quitForUpdate();
  }
}

void UpdateService::startCheckForUpdatesExplicitly() {
  detach(checkForUpdatesExplicitly());
}

void UpdateService::startGoToUpdateSource() {
  detach(goToUpdateSource());
}

void UpdateService::startFetchAndShowLatestChangelog() {
  // detach() takes a Task<void>, so this wrapper awaits the bool task and drops its result; a
  // failure has been logged and shown by then.
  detach([](QCoro::Task<bool> task) -> QCoro::Task<void> {
    co_await std::move(task);
  }(fetchAndShowLatestChangelog()));
}

}  // namespace meridale
