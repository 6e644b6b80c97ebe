#pragma once

#include <QString>

namespace meridale {

class AppLocalizations;

// The installed program's version and build number.
struct PackageInfo {
  QString version;
  QString buildNumber;
};

// Where the package-information request stands.
struct PackageInfoSnapshot {
  enum class State { pending, done, failed };
  State state = State::pending;
  PackageInfo info;
};

// The version text shown to the user: "Unavailable" after a failure, "Checking..." while the
// request runs, "v1.2.3 (45)" with the build number when asked for and known, else "v1.2.3".
QString packageVersionText(const PackageInfoSnapshot& snapshot, const AppLocalizations& texts,
                           bool includeBuildNumber = false);

// This program's package information: the application's version (set by the program at start)
// and the build number of the build settings. Throws std::runtime_error when no version is set.
PackageInfo currentPackageInfo();

}  // namespace meridale
