#pragma once

#include <QUrl>

#include <optional>
#include <stdexcept>
#include <string>

#include <records/clock.h>

#include "crash_reporting/crash_reporting_client.h"

namespace meridale {

// A DSN that cannot be sent to: not a URL of the form scheme://key@host[:port][/path]/project,
// or not https (http only to a loopback host).
class CrashDsnError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Where a DSN sends to: its envelope endpoint, the public key that authorises the sender, and
// the DSN itself (it goes in each envelope's header).
struct CrashDsn {
  std::string dsn;
  std::string publicKey;
  std::string projectId;
  // <scheme>://<host>[:<port>]<path>/api/<project>/envelope/
  QUrl envelopeEndpoint;

  // Throws CrashDsnError.
  static CrashDsn parse(const std::string& dsn);
};

// What every event of this program says about it, and nothing about its user.
struct CrashRelease {
  std::string version;  // "2.1.0+73": the release is "meridale@2.1.0+73"
  std::string environment = "production";
};

// The crash service's envelope for one event: a header line (event id, DSN, time sent), an item
// header line and the event's JSON. The event carries the error's type and text as the logger's
// scrubbing left them, the frames of its stack (object files by their file name only: paths name
// the user's folders), its contexts, its level and breadcrumbs; no user, no host name, no device
// identifier.
std::string crashEnvelope(const CrashEvent& event, const CrashDsn& dsn, const CrashRelease& release,
                          const std::string& eventId, TimePoint now);

// A fresh event id: 32 lower-case hexadecimal digits.
std::string newCrashEventId();

}  // namespace meridale
