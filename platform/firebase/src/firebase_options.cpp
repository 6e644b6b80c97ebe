#include "firebase/firebase_options.h"

#include <QUrlQuery>

#include "firebase/firebase_build_settings.h"

namespace meridale {

namespace {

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

}  // namespace

FirebaseOptions FirebaseOptions::fromBuildSettings() {
  return FirebaseOptions{
      .projectId = build_settings::kFirebaseProjectId,
      .apiKey = build_settings::kFirebaseApiKey,
      .authDomain = build_settings::kFirebaseAuthDomain,
      .storageBucket = build_settings::kFirebaseStorageBucket,
      .authEmulatorHost = build_settings::kFirebaseAuthEmulatorHost,
      .storageEmulatorHost = build_settings::kFirebaseStorageEmulatorHost,
      .firestoreEmulatorHost = build_settings::kFirebaseFirestoreEmulatorHost,
  };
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

QUrl FirebaseOptions::storageBaseUrl() const {
  if (storageEmulatorHost.empty())
    return QUrl(QStringLiteral("https://firebasestorage.googleapis.com/v0"));
  return QUrl(QStringLiteral("http://") + QString::fromStdString(storageEmulatorHost) +
              QStringLiteral("/v0"));
}

}  // namespace meridale
