#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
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

  // The options the program was built with. A build made for the local emulators takes other
  // loopback addresses of them from MERIDALE_AUTH_EMULATOR_HOST, MERIDALE_STORAGE_EMULATOR_HOST
  // and MERIDALE_FIRESTORE_EMULATOR_HOST (tests run the emulators on free ports).
  static FirebaseOptions fromBuildSettings();

  // These options with each emulator host the lookup gives ("127.0.0.1:port", "localhost:port"
  // or "[::1]:port") in place of the built one. A service built without an emulator keeps the
  // real service: nothing outside can send its traffic elsewhere. Anything else is ignored.
  FirebaseOptions withEmulatorHosts(
      const std::function<std::optional<std::string>(const char* name)>& lookup) const;

  // accounts:<method> of the Identity Toolkit, with the API key.
  QUrl identityToolkitUrl(const QString& method) const;
  // The Secure Token exchange, with the API key.
  QUrl secureTokenUrl() const;
  // Root of the Storage REST API ("…/v0").
  QUrl storageBaseUrl() const;

  friend bool operator==(const FirebaseOptions&, const FirebaseOptions&) = default;
};

}  // namespace meridale
