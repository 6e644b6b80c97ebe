#pragma once

#include <QFuture>
#include <QNetworkAccessManager>
#include <QObject>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <records/clock.h>

#include "crash_reporting/crash_envelope.h"
#include "crash_reporting/default_crash_reporting_client.h"

namespace meridale {

// Sends each event as an envelope over HTTP to the DSN's endpoint. A send that fails for the
// network, a time-out, 429 or a 5xx answer is tried again after a growing wait, `maxAttempts`
// times in all; any other answer ends it. A send that fails for good is logged without going to
// crash reporting, so its own error sends nothing. At most `maxInFlight` events are on their way
// at once; more are dropped (logged the same way). UI thread only.
class CrashEnvelopeSender final : public QObject {
  Q_OBJECT

 public:
  struct Options {
    CrashDsn dsn;
    CrashRelease release;
    int maxAttempts = 3;
    std::chrono::milliseconds firstRetryDelay{2000};
    std::chrono::milliseconds transferTimeout{15000};
    int maxInFlight = 20;
    const Clock* clock = &Clock::system();
  };

  explicit CrashEnvelopeSender(Options options, QObject* parent = nullptr);
  ~CrashEnvelopeSender() override;

  // Completes when the service took the event or the send gave up; never fails.
  QFuture<void> send(const CrashEvent& event);

  // The sender as the client calls it (its endpoint argument is the DSN's, already known here).
  CrashEventSender asClientSender();

  int inFlight() const { return inFlight_; }

 private:
  struct Delivery;
  void attempt(std::shared_ptr<Delivery> delivery);

  Options options_;
  QNetworkAccessManager network_;
  int inFlight_ = 0;
};

// Installs crash reporting for the program when `dsn` is not empty: a client over the envelope
// sender behind the logger's crash-reporting adapter. Empty: nothing is installed and nothing is
// ever sent. A DSN that cannot be used is logged (not reported) and nothing is installed.
// `release` is the program's version ("2.1.0+73"). True when installed.
bool installCrashReporting(const std::string& dsn, const std::string& release);

// The DSN of the build settings, unless the environment's MERIDALE_CRASH_REPORTING_DSN is set.
std::string configuredCrashReportingDsn(const std::string& buildSetting);

}  // namespace meridale
