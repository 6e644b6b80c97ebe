/*
 * Follows a crash report from the DSN to the HTTP request. CrashDsn and crashEnvelope are checked
 * on fixed input without a network; the sender tests talk to Receiver, a small HTTP server living
 * in the test itself, and wait with waitUntil for requests and answers to pass. The logger is
 * shared by the whole process, so the tests that install a delegate in it reset it at their end.
 */
#include <gtest/gtest.h>

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>

#include <functional>
#include <string>
#include <vector>

#include <tazel_logger_testing/log_recorder.h>
#include <test_support/event_loop.h>

#include "crash_reporting/crash_envelope.h"
#include "crash_reporting/crash_envelope_sender.h"
#include "crash_reporting/sentry_crash_reporting.h"

namespace meridale {
namespace {

using testing::waitUntil;

// The crash service on a loopback port: keeps each envelope it is sent and answers with the
// statuses it is given, then 200.
class Receiver {
 public:
  struct Received {
    QString project;
    QByteArray auth;
    QByteArray contentType;
    QByteArray body;
  };
  std::vector<Received> received;
  std::vector<QHttpServerResponse::StatusCode> answers;

  // The route takes the project id out of the path. Each request uses up one entry of answers, so
  // a test fills that list before it sends.
  Receiver() {
    server_.route("/api/<arg>/envelope/",
                  [this](const QString& project, const QHttpServerRequest& request) {
                    // Stored before the status is chosen, so refused attempts count too; the retry
                    // test relies on that.
                    received.push_back({project, request.value("X-Sentry-Auth"),
                                        request.value("Content-Type"), request.body()});
                    auto status = QHttpServerResponse::StatusCode::Ok;
                    if (!answers.empty()) {
                      status = answers.front();
                      answers.erase(answers.begin());
                    }
                    return QHttpServerResponse(status);
                  });
    // Port 0 lets the system pick a free port, so test runs side by side do not collide; dsn()
    // needs the number it returns.
    port_ = server_.listen(QHostAddress::LocalHost, 0);
  }
  std::string dsn(const std::string& project = "42") const {
    return "http://publickey@127.0.0.1:" + std::to_string(port_) + "/" + project;
  }
  // The three lines of an envelope: header, item header, event.
  static std::vector<Json> lines(const QByteArray& body) {
    std::vector<Json> out;
    // The piece after a final newline is empty and no JSON, so empty pieces are skipped before
    // parsing.
    for (const QByteArray& line : body.split('\n')) {
      if (!line.isEmpty()) out.push_back(Json::parse(line.toStdString()));
    }
    return out;
  }

 private:
  QHttpServer server_;
  quint16 port_ = 0;
};

TEST(CrashDsnTest, TheEndpointComesFromTheDsnAndOnlySafeOnesAreTaken) {
  const CrashDsn dsn = CrashDsn::parse("https://abc123@reports.example.test/7");
  EXPECT_EQ(dsn.publicKey, "abc123");
  EXPECT_EQ(dsn.projectId, "7");
  EXPECT_EQ(dsn.envelopeEndpoint.toString(), "https://reports.example.test/api/7/envelope/");
  // The last path segment is the project and what stands before it stays as a prefix:
  // /base/path/99 becomes /base/path/api/99/envelope/, port included.
  EXPECT_EQ(CrashDsn::parse("https://k@host.test:8443/base/path/99").envelopeEndpoint.toString(),
            "https://host.test:8443/base/path/api/99/envelope/");
  // Plain http is accepted for the loopback address, which Receiver depends on; with a remote host
  // it is among the refused ones below.
  EXPECT_EQ(CrashDsn::parse("http://k@127.0.0.1:9000/3").envelopeEndpoint.toString(),
            "http://127.0.0.1:9000/api/3/envelope/");
  // Among the refused: http to a remote host, a missing key, a missing project, a foreign scheme
  // and a space in the project.
  for (const char* bad : {"", "not a url", "http://k@reports.example.test/7",
                          "https://reports.example.test/7", "https://k@reports.example.test/",
                          "ftp://k@reports.example.test/7", "https://k@host.test/a b"}) {
    EXPECT_THROW(CrashDsn::parse(bad), CrashDsnError) << bad;
  }
}

TEST(CrashEnvelopeTest, TheEventSaysWhatFailedAndNothingOfTheUser) {
  CrashEvent event;
  event.error = LogError{"StateError", "the list could not be read"};
  // Frames are given innermost first and come out reversed. The first path holds a user's home
  // folder, so the search for that name at the end of the test fails if a full path gets into the
  // envelope.
  event.stackTrace = StackTrace(std::vector<StackFrame>{
      {"/home/alice/.local/lib/app.so", "meridale::List::read", 12, std::nullopt},
      {"/usr/lib/libc.so.6", std::nullopt, std::nullopt, std::nullopt}});
  event.contexts = Json{{"tazel_logger", {{"reason", "the list could not be read"}}}};
  event.level = CrashLevel::fatal;
  event.breadcrumbs = {{"careful", "tazel_logger", CrashLevel::warning,
                        TimePoint{std::chrono::milliseconds(1'700'000'000'000)}}};
  const CrashDsn dsn = CrashDsn::parse("https://key@reports.example.test/7");
  // The event id and the sending time are passed in, which makes the text predictable:
  // 1'700'000'001'000 ms is 22:13:21 UTC on 14 November 2023, one second after the breadcrumb.
  const std::string text = crashEnvelope(event, dsn, {.version = "2.1.0+73"}, std::string(32, 'a'),
                                         TimePoint{std::chrono::milliseconds(1'700'000'001'000)});
  const auto lines = Receiver::lines(QByteArray::fromStdString(text));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].at("event_id"), std::string(32, 'a'));
  EXPECT_EQ(lines[0].at("dsn"), "https://key@reports.example.test/7");
  EXPECT_EQ(lines[0].at("sent_at"), "2023-11-14T22:13:21.000Z");
  EXPECT_EQ(lines[1].at("type"), "event");
  // The item header announces the size of the event line in bytes. Dumping the parsed line again
  // gives that size only if the event was written in the same compact form.
  EXPECT_EQ(lines[1].at("length"), lines[2].dump().size());
  const Json& payload = lines[2];
  EXPECT_EQ(payload.at("level"), "fatal");
  EXPECT_EQ(payload.at("release"), "meridale@2.1.0+73");
  const Json& exception = payload.at("exception").at("values").at(0);
  EXPECT_EQ(exception.at("type"), "StateError");
  EXPECT_EQ(exception.at("value"), "the list could not be read");
  // Outermost frame first; object files by name only.
  const Json& frames = exception.at("stacktrace").at("frames");
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].at("package"), "libc.so.6");
  EXPECT_EQ(frames[1].at("package"), "app.so");
  EXPECT_EQ(frames[1].at("function"), "meridale::List::read");
  EXPECT_EQ(frames[1].at("lineno"), 12);
  EXPECT_EQ(payload.at("contexts").at("tazel_logger").at("reason"), "the list could not be read");
  EXPECT_EQ(payload.at("breadcrumbs").at("values").at(0).at("message"), "careful");
  for (const char* personal : {"user", "server_name", "request", "extra"}) {
    EXPECT_FALSE(payload.contains(personal)) << personal;
  }
  EXPECT_EQ(text.find("alice"), std::string::npos);
}

TEST(CrashEnvelopeSenderTest, TheInstalledLoggerSendsErrorsWithTheirBreadcrumbs) {
  Receiver receiver;
  auto log = testing::LogRecorder::install();
  ASSERT_FALSE(installCrashReporting("", "2.1.0+73"));  // empty: off
  ASSERT_TRUE(installCrashReporting(receiver.dsn("42"), "2.1.0+73"));
  // The warning is kept as a breadcrumb, the info message leaves no trace, and the error sends the
  // event; hence the single breadcrumb expected below.
  TazelLogger::warning("The cache was slow");
  TazelLogger::info("Nothing to report");
  TazelLogger::error("The list could not be read",
                     {.error = LogError{"StateError", "no such table"}});
  ASSERT_TRUE(waitUntil([&] { return receiver.received.size() == 1; }));
  const auto& got = receiver.received[0];
  EXPECT_EQ(got.project, "42");
  EXPECT_EQ(got.contentType, "application/x-sentry-envelope");
  EXPECT_TRUE(got.auth.contains("sentry_key=publickey")) << got.auth.toStdString();
  EXPECT_TRUE(got.auth.contains("sentry_client=meridale/2.1.0+73"));
  const auto lines = Receiver::lines(got.body);
  ASSERT_EQ(lines.size(), 3u);
  const Json& payload = lines[2];
  EXPECT_EQ(payload.at("level"), "error");
  // The exception's value is the text of the LogError; the logged message travels apart from it,
  // as the reason.
  EXPECT_EQ(payload.at("exception").at("values").at(0).at("value"), "no such table");
  EXPECT_EQ(payload.at("contexts").at("tazel_logger").at("reason"), "The list could not be read");
  EXPECT_EQ(payload.at("breadcrumbs").at("values").size(), 1u);
  EXPECT_EQ(payload.at("breadcrumbs").at("values").at(0).at("message"), "The cache was slow");
  TazelLogger::resetForTesting();
}

TEST(CrashEnvelopeSenderTest, RetriesAreBoundedAndAFailedSendReportsNothing) {
  using Status = QHttpServerResponse::StatusCode;
  struct Case {
    const char* what;
    std::vector<Status> answers;
    std::size_t requests;
    bool failed;
  };
  // The request count includes the first try, so 3 means two retries. In the second case 503 and
  // 429 use up the answers and the third request gets the default 200; in the third case 503, 502
  // and 500 fail every try. A 400 ends the send after one request.
  const Case cases[] = {
      {"taken at once", {}, 1, false},
      {"busy twice, then taken", {Status::ServiceUnavailable, Status::TooManyRequests}, 3, false},
      {"busy every time",
       {Status::ServiceUnavailable, Status::BadGateway, Status::InternalServerError},
       3,
       true},
      {"refused: not tried again", {Status::BadRequest}, 1, true},
  };
  for (const Case& c : cases) {
    Receiver receiver;
    receiver.answers = c.answers;
    auto log = testing::LogRecorder::install();
    // A first delay of 10 ms keeps the retries short enough for a test.
    CrashEnvelopeSender sender({.dsn = CrashDsn::parse(receiver.dsn()),
                                .release = {.version = "2.1.0+73"},
                                .firstRetryDelay = std::chrono::milliseconds(10)});
    // The sender behind the logger, as the program installs it.
    TazelLogger::setCrashReportingDelegate(std::make_shared<SentryCrashReporting>(
        std::make_shared<DefaultCrashReportingClient>("endpoint", sender.asClientSender())));
    CrashEvent event;
    event.error = LogError::text("boom");
    // Sent directly and not through the logger, so the one error expected in the log of a failed
    // case is the sender's own report. That report passes the delegate installed above, which
    // leads back to this sender; a loop would show as extra requests or as a send still in flight.
    QFuture<void> sent = sender.send(event);
    ASSERT_TRUE(waitUntil([&] { return sent.isFinished(); })) << c.what;
    EXPECT_EQ(receiver.received.size(), c.requests) << c.what;
    EXPECT_EQ(log->messages(LogLevel::error).size(), c.failed ? 1u : 0u) << c.what;
    // The failure's own log line started no send.
    EXPECT_EQ(sender.inFlight(), 0) << c.what;
    // The installed delegate leads to this round's sender, a local, so the logger is reset before
    // the sender goes out of scope.
    TazelLogger::resetForTesting();
  }
}

}  // namespace
}  // namespace meridale
