/*
 * Builds the service URLs from settings fixed at build time. fromBuildSettings fills the options
 * and lets environment variables redirect the emulator hosts through withEmulatorHosts. The URL
 * methods then choose by the emulator host: empty means the production service over https,
 * anything else the emulator over plain http.
 */
#include "firebase/firebase_options.h"

#include <QUrlQuery>
#include <QtGlobal>

#include "firebase/firebase_build_settings.h"

namespace meridale {

namespace {

// With an emulator, the production host name becomes the first path segment, so one emulator
// address can serve both the identity and the token service.
QUrl serviceUrl(const std::string& emulatorHost, const QString& productionHost,
                const QString& path) {
  if (emulatorHost.empty()) return QUrl(QStringLiteral("https://") + productionHost + path);
  return QUrl(QStringLiteral("http://") + QString::fromStdString(emulatorHost) + QLatin1Char('/') +
              productionHost + path);
}

QUrl withKey(QUrl url, const std::string& apiKey) {
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("key"), QString::fromStdString(apiKey));
  url.setQuery(query);
  return url;
}

// "host:port" on the loopback interface with a port in range.
bool isLoopbackHost(const std::string& host) {
  // The last colon is the one before the port; "[::1]:9099" has others inside the address.
  const auto colon = host.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string name = host.substr(0, colon);
  if (name != "127.0.0.1" && name != "localhost" && name != "[::1]") return false;
  const std::string port = host.substr(colon + 1);
  // Allowing at most five digits and nothing else keeps std::stoi from throwing. "99999" passes
  // here and fails the range check below.
  if (port.empty() || port.size() > 5 ||
      port.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  const int number = std::stoi(port);
  return number > 0 && number < 65536;
}

std::optional<std::string> environmentValue(const char* name) {
  if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
  return qEnvironmentVariable(name).toStdString();
}

}  // namespace

FirebaseOptions FirebaseOptions::fromBuildSettings() {
  const FirebaseOptions built{
      .projectId = build_settings::kFirebaseProjectId,
      .apiKey = build_settings::kFirebaseApiKey,
      .authDomain = build_settings::kFirebaseAuthDomain,
      .storageBucket = build_settings::kFirebaseStorageBucket,
      .authEmulatorHost = build_settings::kFirebaseAuthEmulatorHost,
      .storageEmulatorHost = build_settings::kFirebaseStorageEmulatorHost,
      .firestoreEmulatorHost = build_settings::kFirebaseFirestoreEmulatorHost,
  };
  return built.withEmulatorHosts(environmentValue);
}

FirebaseOptions FirebaseOptions::withEmulatorHosts(
    const std::function<std::optional<std::string>(const char* name)>& lookup) const {
  FirebaseOptions out = *this;
  const auto take = [&](const char* name, std::string& host) {
    // A build without an emulator host ignores the variable, so the environment can move an
    // emulator but not switch one on. A value that is not a loopback address is ignored too, and
    // the built-in host stays.
    if (host.empty()) return;
    if (auto given = lookup(name); given && isLoopbackHost(*given)) host = *given;
  };
  take("MERIDALE_AUTH_EMULATOR_HOST", out.authEmulatorHost);
  take("MERIDALE_STORAGE_EMULATOR_HOST", out.storageEmulatorHost);
  take("MERIDALE_FIRESTORE_EMULATOR_HOST", out.firestoreEmulatorHost);
  return out;
}

QUrl FirebaseOptions::identityToolkitUrl(const QString& method) const {
  return withKey(serviceUrl(authEmulatorHost, QStringLiteral("identitytoolkit.googleapis.com"),
                            QStringLiteral("/v1/accounts:") + method),
                 apiKey);
}

QUrl FirebaseOptions::secureTokenUrl() const {
  return withKey(serviceUrl(authEmulatorHost, QStringLiteral("securetoken.googleapis.com"),
                            QStringLiteral("/v1/token")),
                 apiKey);
}

// Unlike the other two URLs, this base carries no API key, and the emulator form leaves out the
// production host name.
QUrl FirebaseOptions::storageBaseUrl() const {
  if (storageEmulatorHost.empty())
    return QUrl(QStringLiteral("https://firebasestorage.googleapis.com/v0"));
  return QUrl(QStringLiteral("http://") + QString::fromStdString(storageEmulatorHost) +
              QStringLiteral("/v0"));
}

}  // namespace meridale
