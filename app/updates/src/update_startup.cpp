/*
 * Builds the update facility and the service around it, and gives both back to the caller. Staged
 * files and the outcomes of checks the user asked for become desktop notifications, each in the
 * language stored at that moment. The facility calls the notice made by updateNotice(), while the
 * service calls tellOutcome(); both use the same notification object. updateCommandsIn() makes the
 * two commands that find the service in a registry when they run.
 */
#include "updates/update_startup.h"

#include <exception>

#include <l10n/locale_controller.h>
#include <l10n/locale_lookup.h>
#include <notifications/desktop_notifications.h>
#include <state/service_registry.h>
#include <tazel_logger/tazel_logger.h>

#include "updates/firestore_changelog_source.h"

namespace meridale {

namespace {

// A desktop notification with the version and where its file waits for the package manager, in
// the language the user chose.
void announce(const std::shared_ptr<DesktopNotifications>& notifications,
              const std::optional<AppLocale>& locale, const QString& version, const QString& file) {
  // Looked up for each notification, so the texts follow the locale passed in with this call.
  const AppLocalizations texts = lookupAppLocalizationsFor(locale);
  DesktopNotification notification{texts.shellUpdateAvailableTitle(),
                                   QStringLiteral("Meridale %1: %2").arg(version, file),
                                   texts.notificationOpenAction()};
  // The coroutine takes its data as parameters, which its frame keeps. Captures would be destroyed
  // with the lambda at the end of this statement, while show() may still be waiting. The task is
  // dropped: QCoro starts it at once and it runs on without an owner.
  [](std::shared_ptr<DesktopNotifications> notifications,
     DesktopNotification notification) -> QCoro::Task<void> {
    try {
      co_await notifications->show(std::move(notification));
    } catch (const std::exception& e) {
      // Nobody awaits this coroutine, so the failure has to be handled here. A notification that
      // cannot be shown costs a warning and leaves the staged update as it is.
      TazelLogger::warning<AppcastUpdater>(std::string("Cannot announce the update: ") + e.what());
    }
  }(notifications, std::move(notification));
}

// How a check the user asked for ended, as a desktop notification: the window may be hidden in
// the tray, or covered by the forced-update screen.
void tellOutcome(const std::shared_ptr<DesktopNotifications>& notifications,
                 const std::optional<AppLocale>& locale, UpdateCheckOutcome outcome,
                 const std::string& version) {
  const AppLocalizations texts = lookupAppLocalizationsFor(locale);
  DesktopNotification notification;
  // The same action label for each outcome; the title differs by case.
  notification.actionLabel = texts.notificationOpenAction();
  switch (outcome) {
    case UpdateCheckOutcome::upToDate:
      notification.title = texts.shellUpdateUpToDate();
      break;
    case UpdateCheckOutcome::newVersion:
      notification.title = texts.shellUpdateAvailableTitle();
      // The one outcome that carries a version, and so the one with a body. The others leave the
      // body empty.
      notification.body = texts.shellUpdateNewVersion(QString::fromStdString(version));
      break;
    case UpdateCheckOutcome::noFeed:
      notification.title = texts.shellUpdateNoFeed();
      break;
    case UpdateCheckOutcome::failed:
      notification.title = texts.shellUpdateCheckFailed();
      break;
  }
  // Detached in the same way as in announce(): the frame owns both parameters and an exception
  // ends as a warning.
  [](std::shared_ptr<DesktopNotifications> notifications,
     DesktopNotification notification) -> QCoro::Task<void> {
    try {
      co_await notifications->show(std::move(notification));
    } catch (const std::exception& e) {
      TazelLogger::warning<UpdateService>(std::string("Cannot tell how the update check ended: ") +
                                          e.what());
    }
  }(notifications, std::move(notification));
}

}  // namespace

// Makes the callback the updater runs once a file is staged. The notifications object is shared
// with the callback and lives as long as it does. The locale function may be empty, in which case
// the lookup gets no locale.
std::function<void(const QString&, const QString&)> updateNotice(
    std::shared_ptr<DesktopNotifications> notifications,
    std::function<std::optional<AppLocale>()> locale) {
  return [notifications = std::move(notifications), locale = std::move(locale)](
             const QString& version, const QString& file) {
    // The locale function is called here and not when the callback is made, so a later change of
    // language takes effect.
    announce(notifications, locale ? locale() : std::nullopt, version, file);
  };
}

// Wires everything by shared ownership: the facility is held by the service and by the returned
// struct, and the notifications by both callbacks. Members of startup are moved out one by one, so
// each may be read just up to its own move.
UpdateServices makeUpdateServices(UpdateStartup startup) {
  std::string installed;
  try {
    installed = UpdateService::applicationVersion();
  } catch (const std::exception&) {
    // Without a version no release counts as newer: every check reports an error instead.
  }
  // A caller can pass its own notifications; without one the freedesktop implementation is made.
  const std::shared_ptr<DesktopNotifications> notifications =
      startup.notifications ? startup.notifications : std::make_shared<FreedesktopNotifications>();
  // Read at each notification: a language chosen since start-up is the one it speaks.
  const std::function<std::optional<AppLocale>()> locale = [settings = startup.settings] {
    return LocaleController::persistedLocale(settings);
  };
  // Made before the service, which takes it as a dependency. If no version could be read,
  // installed is still empty here and the updater is made all the same.
  auto facility = std::make_shared<AppcastUpdater>(
      AppcastUpdater::Options{.installedVersion = installed,
                              .publicKeyPem = AppcastUpdater::carriedPublicKey(),
                              .stagingDir = AppcastUpdater::defaultStagingDir(),
                              .onStaged = updateNotice(notifications, locale)});
  auto presenter = std::make_shared<QuickChangelogPresenter>(std::move(startup.root));
  presenter->setSettings(startup.settings);
  auto service = std::make_shared<UpdateService>(UpdateService::Dependencies{
      .facility = facility,
      .feed = UpdateService::defaultFeed(),
      .minAppVersion = std::move(startup.minAppVersion),
      .changelogs = std::make_shared<FirestoreChangelogSource>(startup.firestore),
      .presenter = presenter,
      .quitForUpdate = std::move(startup.quitForUpdate),
      .tellCheckOutcome = [notifications, locale](UpdateCheckOutcome outcome,
                                                  const std::string& version) {
        tellOutcome(notifications, locale(), outcome, version);
      }});
  // The service already has its own copy of the facility pointer, so moving this one out is fine.
  return {std::move(facility), std::move(service)};
}

// Both commands hold the registry by reference, so it must outlive them. The service is looked up
// at each call: the commands can be made before it is registered, and do nothing while it is
// absent.
UpdateCommands updateCommandsIn(const ServiceRegistry& registry) {
  return {.checkForUpdates =
              [&registry] {
                if (auto updates = registry.find<UpdateService>())
                  updates->startCheckForUpdatesExplicitly();
              },
          .showWhatsNew =
              [&registry] {
                if (auto updates = registry.find<UpdateService>())
                  updates->startFetchAndShowLatestChangelog();
              }};
}

}  // namespace meridale
