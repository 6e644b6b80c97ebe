#pragma once

#include <QUrl>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace meridale {

// One release in the appcast: its version and the signed file to download.
struct AppcastItem {
  std::string versionString;  // a semantic version, e.g. "2.1.1+80"
  std::string title;
  std::string pubDate;
  QUrl url;                      // the enclosure
  std::optional<qint64> length;  // bytes
  std::string signature;         // base64 Ed25519 signature over the file, empty when unsigned
  std::string os;                // the platform the file is for; empty: any

  friend bool operator==(const AppcastItem&, const AppcastItem&) = default;
};

// What the update facility reports to its listeners. `kind` is one of "error",
// "checking-for-update", "update-available", "update-not-available", "update-downloaded",
// "before-quit-for-update"; the data fields are present where the kind has them.
struct UpdateEvent {
  std::string kind;
  std::optional<std::string> error;
  std::optional<std::vector<AppcastItem>> appcast;
  std::optional<AppcastItem> appcastItem;
  // The verified file waiting to be installed ("update-downloaded").
  std::optional<std::string> file;
};

class UpdateListener {
 public:
  virtual ~UpdateListener() = default;
  virtual void onUpdaterEvent(const UpdateEvent& event) = 0;
};

}  // namespace meridale
