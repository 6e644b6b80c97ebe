#pragma once

#include <QCoroTask>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "updates/changelog_source.h"
#include "updates/distribution_channel.h"
#include "updates/update_facility.h"

namespace meridale {

// What the user is told at the end of a check they asked for.
enum class UpdateCheckOutcome { upToDate, newVersion, noFeed, failed };

// The application's side of automatic updates: hands the update facility its feed and schedule,
// starts checks the user asks for, reacts to the facility's events, locks the application when
// the cloud's minimum version is above the installed one, and shows the newest release note.
// UI thread only; every operation catches and logs its own failures.
class UpdateService final : public QObject, public UpdateListener {
  Q_OBJECT
  // Both notify on every write, also when the value stays the same.
  Q_PROPERTY(bool unsupportedVersion READ unsupportedVersion NOTIFY unsupportedVersionStream)
  Q_PROPERTY(bool newVersionAvailable READ newVersionAvailable WRITE setNewVersionAvailable NOTIFY
                 newVersionAvailableStream)

 public:
  static constexpr std::chrono::seconds kScheduledCheckInterval{3600};

  struct Dependencies {
    std::shared_ptr<UpdateFacility> facility;
    QUrl feed;
    // The minimum version the cloud publishes (meta/meta "min_version"), none when unset.
    std::function<std::optional<std::string>()> minAppVersion;
    // The installed product version, build number included ("2.1.0+73"); throws when the
    // package information is unavailable. Default: the application's version.
    std::function<std::string()> installedVersion;
    std::shared_ptr<ChangelogSource> changelogs;
    std::shared_ptr<ChangelogPresenter> presenter;
    // Ends the process for an installer through the application's orderly exit (storage
    // flushed, pending cloud writes kept). Default: leave the event loop with code 0.
    std::function<void()> quitForUpdate;
    // Tells the user how a check they asked for ended; `version` is the new one's
    // (`newVersion` only). None: nobody is told.
    std::function<void(UpdateCheckOutcome outcome, const std::string& version)> tellCheckOutcome;
  };

  explicit UpdateService(Dependencies dependencies);
  ~UpdateService() override;

  // The build's feed: the appcast path on the download host of the build settings.
  static QUrl defaultFeed();
  // The installed version as the host program reports it.
  static std::string applicationVersion();

  static bool usesSparkle() { return !isFromStore(distributionChannel); }

  bool unsupportedVersion() const { return unsupportedVersion_; }
  bool newVersionAvailable() const { return newVersionAvailable_; }
  void setUnsupportedVersion(bool value);
  void setNewVersionAvailable(bool value);

  // Registers with the facility, sets the feed and the hourly schedule, in that order.
  QCoro::Task<void> initAutoUpdater();
  QCoro::Task<void> checkForUpdatesWithSparkle();
  // A check the user asked for: its outcome is told (up to date, the new version, no feed set,
  // the check failed).
  QCoro::Task<void> checkForUpdatesExplicitly();
  // The same check, from the update dialog and the forced-update screen.
  QCoro::Task<void> goToUpdateSource();
  void checkAppVersion();
  // True unless the read failed.
  QCoro::Task<bool> fetchAndShowLatestChangelog();
  // Leaves the facility and closes both streams: later writes of the flags notify nobody.
  QCoro::Task<void> onDispose();

  void onUpdaterEvent(const UpdateEvent& event) override;

  // For views: the same operations, started without waiting.
  Q_INVOKABLE void startCheckForUpdatesExplicitly();
  Q_INVOKABLE void startGoToUpdateSource();
  Q_INVOKABLE void startFetchAndShowLatestChangelog();

 signals:
  void newVersionAvailableStream(bool value);
  void unsupportedVersionStream(bool value);

 private:
  Dependencies deps_;
  bool unsupportedVersion_ = false;
  bool newVersionAvailable_ = false;
  bool streamsClosed_ = false;
  bool listening_ = false;
  // A check the user asked for is running: its outcome is still to be told.
  bool explicitCheck_ = false;
  void tell(UpdateCheckOutcome outcome, const std::string& version = {});
};

}  // namespace meridale
