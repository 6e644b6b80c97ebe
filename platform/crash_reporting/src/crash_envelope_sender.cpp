/*
 * Delivers crash events over HTTP and connects that delivery to the logger. Each accepted event
 * becomes one shared delivery, which passes through one or more attempts until the service takes
 * it or the sender gives up. The in-flight count rises once when an event is accepted and falls
 * once at either ending, so an event waiting for a retry still holds its place. Installation
 * parses the DSN, then builds the sender, the client around it and the logger's adapter around
 * that.
 */
#include "crash_reporting/crash_envelope_sender.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QTimer>

#include <tazel_logger/tazel_logger.h>

#include "crash_reporting/sentry_crash_reporting.h"

namespace meridale {

namespace {

// Logged for the user's own console only: a crash report about a crash report would send on.
void logQuietly(const std::string& message) {
  TazelLogger::error<CrashEnvelopeSender>(message, {.skipCrashReporting = true});
}

// Status 0 means no HTTP answer arrived, and only then does the network error decide. So 429, 503
// and a time-out are retried, while 404 is not.
bool worthRetrying(QNetworkReply::NetworkError error, int status) {
  if (status == 429 || (status >= 500 && status <= 599)) return true;
  if (status != 0) return false;
  return error != QNetworkReply::NoError;
}

}  // namespace

// Shared by all attempts for one event. The envelope is built once, so a retry sends the same
// bytes with the same event id and sending time.
struct CrashEnvelopeSender::Delivery {
  std::string envelope;
  int attempts = 0;
  QPromise<void> promise;
};

CrashEnvelopeSender::CrashEnvelopeSender(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
  if (options_.maxAttempts < 1) options_.maxAttempts = 1;
  // Lets send() use the clock without checking for null.
  if (options_.clock == nullptr) options_.clock = &Clock::system();
}

CrashEnvelopeSender::~CrashEnvelopeSender() = default;

QFuture<void> CrashEnvelopeSender::send(const CrashEvent& event) {
  auto delivery = std::make_shared<Delivery>();
  QFuture<void> future = delivery->promise.future();
  delivery->promise.start();
  // A dropped event returns a future that is already finished, so the caller sees no failure. It
  // was not counted yet, so there is nothing to undo.
  if (inFlight_ >= options_.maxInFlight) {
    logQuietly("Too many crash reports on their way; this one is dropped.");
    delivery->promise.finish();
    return future;
  }
  delivery->envelope = crashEnvelope(event, options_.dsn, options_.release, newCrashEventId(),
                                     options_.clock->now());
  ++inFlight_;
  attempt(delivery);
  return future;
}

void CrashEnvelopeSender::attempt(std::shared_ptr<Delivery> delivery) {
  ++delivery->attempts;
  QNetworkRequest request(options_.dsn.envelopeEndpoint);
  request.setHeader(QNetworkRequest::ContentTypeHeader,
                    QByteArrayLiteral("application/x-sentry-envelope"));
  const std::string client = "meridale/" + options_.release.version;
  request.setRawHeader("X-Sentry-Auth", QByteArray::fromStdString(
                                            "Sentry sentry_version=7, sentry_client=" + client +
                                            ", sentry_key=" + options_.dsn.publicKey));
  // A redirect is not followed: its 3xx status comes back as the answer and ends the delivery, so
  // the key and the event go to the configured endpoint only.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::ManualRedirectPolicy);
  request.setTransferTimeout(static_cast<int>(options_.transferTimeout.count()));
  QNetworkReply* reply = network_.post(request, QByteArray::fromStdString(delivery->envelope));
  QPointer<CrashEnvelopeSender> self(this);
  // With the sender as context, the connection ends when the sender is destroyed. The lambda's own
  // copy of the delivery keeps the envelope and the promise alive until the answer arrives.
  connect(reply, &QNetworkReply::finished, this, [self, reply, delivery] {
    reply->deleteLater();
    if (!self) return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    if (status >= 200 && status <= 299) {
      --self->inFlight_;
      delivery->promise.finish();
      return;
    }
    if (delivery->attempts < self->options_.maxAttempts && worthRetrying(error, status)) {
      // The wait doubles with each attempt: with the defaults, 2000 ms after the first failure and
      // 4000 ms after the second. The third failure is the last, so no wait follows it.
      const auto wait = self->options_.firstRetryDelay * (1 << (delivery->attempts - 1));
      QTimer::singleShot(wait, self, [self, delivery] {
        if (self) self->attempt(delivery);
      });
      return;
    }
    logQuietly(
        "A crash report could not be sent after " + std::to_string(delivery->attempts) +
        " attempt(s): " +
        (status != 0 ? "HTTP " + std::to_string(status) : reply->errorString().toStdString()));
    // Giving up also finishes the promise normally; the failure shows only in the log line above.
    --self->inFlight_;
    delivery->promise.finish();
  });
}

CrashEventSender CrashEnvelopeSender::asClientSender() {
  // The client may outlive the sender, so the function holds a guarded pointer. Once the sender is
  // gone, events complete at once and nothing is sent.
  QPointer<CrashEnvelopeSender> self(this);
  return [self](const std::string&, const CrashEvent& event) -> QFuture<void> {
    if (!self) return QtFuture::makeReadyFuture();
    return self->send(event);
  };
}

bool installCrashReporting(const std::string& dsn, const std::string& release) {
  if (dsn.empty()) return false;
  CrashDsn parsed;
  try {
    parsed = CrashDsn::parse(dsn);
  } catch (const CrashDsnError& error) {
    logQuietly(std::string("Crash reporting stays off: ") + error.what());
    return false;
  }
  // Lives as long as the process: it sends until the very end.
  static CrashEnvelopeSender* sender = nullptr;
  // A repeated call replaces the earlier sender. Until the new delegate is set, the old client's
  // guarded pointer finds no sender and sends nothing.
  delete sender;
  sender = new CrashEnvelopeSender({.dsn = parsed, .release = {.version = release}});
  auto client = std::make_shared<DefaultCrashReportingClient>(
      parsed.envelopeEndpoint.toString().toStdString(), sender->asClientSender());
  TazelLogger::setCrashReportingDelegate(std::make_shared<SentryCrashReporting>(client));
  return true;
}

std::string configuredCrashReportingDsn(const std::string& buildSetting) {
  const QByteArray fromEnvironment = qgetenv("MERIDALE_CRASH_REPORTING_DSN");
  // A variable that is set but empty counts as unset, so the build setting still applies.
  if (!fromEnvironment.isEmpty()) return fromEnvironment.toStdString();
  return buildSetting;
}

}  // namespace meridale
