#include "updates/update_startup.h"

#include <exception>

#include "updates/firestore_changelog_source.h"

namespace meridale {

UpdateServices makeUpdateServices(UpdateStartup startup) {
  std::string installed;
  try {
    installed = UpdateService::applicationVersion();
  } catch (const std::exception&) {
    // Without a version no release counts as newer: every check reports an error instead.
  }
  auto facility = std::make_shared<AppcastUpdater>(
      AppcastUpdater::Options{.installedVersion = installed,
                              .publicKeyPem = AppcastUpdater::carriedPublicKey(),
                              .stagingDir = AppcastUpdater::defaultStagingDir()});
  auto service = std::make_shared<UpdateService>(UpdateService::Dependencies{
      .facility = facility,
      .feed = UpdateService::defaultFeed(),
      .minAppVersion = std::move(startup.minAppVersion),
      .changelogs = std::make_shared<FirestoreChangelogSource>(startup.firestore),
      .presenter =
          startup.presenter ? startup.presenter : std::make_shared<QuickChangelogPresenter>(),
      .quitForUpdate = std::move(startup.quitForUpdate)});
  return {std::move(facility), std::move(service)};
}

}  // namespace meridale
