/*
 * Turns the state of the package information into the version text, and reads that information
 * from the running application. Until it is done, the text says that it is being checked or is
 * unavailable.
 */
#include "settings/package_version.h"

#include <QCoreApplication>

#include <stdexcept>

#include "l10n/app_localizations.h"
#include "settings_build_settings.h"

namespace meridale {

QString packageVersionText(const PackageInfoSnapshot& snapshot, const AppLocalizations& texts,
                           bool includeBuildNumber) {
  switch (snapshot.state) {
    case PackageInfoSnapshot::State::failed:
      return texts.settingsVersionUnavailable();
    case PackageInfoSnapshot::State::pending:
      return texts.settingsVersionChecking();
    case PackageInfoSnapshot::State::done:
      break;
  }
  // An empty build number falls through to the plain label, even when the build number was asked
  // for.
  if (includeBuildNumber && !snapshot.info.buildNumber.isEmpty()) {
    return texts.settingsAboutVersionWithBuild(snapshot.info.buildNumber, snapshot.info.version);
  }
  return texts.settingsVersionLabel(snapshot.info.version);
}

PackageInfo currentPackageInfo() {
  const QString version = QCoreApplication::applicationVersion();
  // An empty version counts as a failure, so callers have to be ready for the exception.
  if (version.isEmpty()) throw std::runtime_error("The package information has no version.");
  return {version, QStringLiteral(MERIDALE_BUILD_NUMBER)};
}

}  // namespace meridale
