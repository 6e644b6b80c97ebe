#pragma once

#include <QString>
#include <QUrl>

#include <string>

namespace meridale {

// Where the cloud project lives. An emulator host ("host:port") sends that service to a local
// emulator over plain HTTP; an empty one uses the real service over TLS.
struct FirebaseOptions {
  std::string projectId;
  std::string apiKey;
  std::string authDomain;
  std::string storageBucket;
  std::string authEmulatorHost;
  std::string storageEmulatorHost;
  std::string firestoreEmulatorHost;

  // The options the program was built with.
  static FirebaseOptions fromBuildSettings();

  // accounts:<method> of the Identity Toolkit, with the API key.
  QUrl identityToolkitUrl(const QString& method) const;
  // The Secure Token exchange, with the API key.
  QUrl secureTokenUrl() const;
  // Root of the Storage REST API ("…/v0").
  QUrl storageBaseUrl() const;

  friend bool operator==(const FirebaseOptions&, const FirebaseOptions&) = default;
};

}  // namespace meridale
