#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <l10n/app_locale.h>
#include <notifications/desktop_notifications.h>

#include "updates/appcast_updater.h"
#include "updates/quick_changelog_presenter.h"
#include "updates/update_service.h"

namespace meridale {

class Box;
class FirebaseFirestore;
class ServiceRegistry;

// What the start-up hands over to make this build's update service.
struct UpdateStartup {
  FirebaseFirestore* firestore = nullptr;  // where the release notes are read
  // AppManager's minimum version (meta/meta "min_version").
  std::function<std::optional<std::string>()> minAppVersion;
  // The root view the release notes are shown over, once it is built (none before).
  std::function<QQuickItem*()> root;
  // The box "settings": the release date's 24-hour and digit choices, and the language the user
  // chose, read at each check's outcome and update notice (none chosen: the system's).
  const Box* settings = nullptr;
  // The application's orderly exit (storage flushed, pending cloud writes kept).
  std::function<void()> quitForUpdate;
  // Where what a check tells and the update notice go; none: the desktop's notification service.
  std::shared_ptr<DesktopNotifications> notifications;
};

struct UpdateServices {
  // Held by the service as well, as long as it lives.
  std::shared_ptr<AppcastUpdater> facility;
  std::shared_ptr<UpdateService> service;
};

// What the facility calls once an update is verified and staged: a desktop notification of the
// version and its file, in the language `locale` gives at that moment.
std::function<void(const QString& version, const QString& file)> updateNotice(
    std::shared_ptr<DesktopNotifications> notifications,
    std::function<std::optional<AppLocale>()> locale);

// The service over the Linux update facility: the build's feed, the public key the program
// carries, the user's staging folder and the installed version. The start-up registers the
// service (onDispose as its release step) and then awaits initAutoUpdater.
UpdateServices makeUpdateServices(UpdateStartup startup);

// The menu's "Check for updates..." and "What's new", also behind their shortcuts: each runs on
// the update service registered in `registry` when it is chosen, and does nothing while none is.
struct UpdateCommands {
  std::function<void()> checkForUpdates;
  std::function<void()> showWhatsNew;
};
UpdateCommands updateCommandsIn(const ServiceRegistry& registry);

}  // namespace meridale
