/*
 * Tests the adapter between logger and crash client, first against the recording client, then
 * against the default client with a sender that keeps what it is given. The adapter supplies the
 * reason, the fatal level and the breadcrumb's time, the client the default level, and the logger
 * keeps client failures from its caller. Where times are compared, FakeClock stands at kNow, so
 * they can be matched exactly.
 */
#include <gtest/gtest.h>

#include <crash_reporting_testing/recording_crash_reporting_client.h>
#include <records_testing/fake_clock.h>
#include "crash_reporting/default_crash_reporting_client.h"
#include "crash_reporting/sentry_crash_reporting.h"

namespace meridale {
namespace {

const TimePoint kNow{std::chrono::milliseconds(1'700'000'000'000)};

TEST(SentryCrashReporting, CapturesErrorsInAOneOffScope) {
  auto client = std::make_shared<RecordingCrashReportingClient>();
  FakeClock clock(kNow);
  SentryCrashReporting adapter(client, clock);
  const StackTrace trace({"frame"});
  adapter.recordError(LogError{"StateError", "bad"}, trace, /*fatal=*/false, "reason one");
  // A second error with another reason and level shows that nothing of the first one's scope
  // carries over.
  adapter.recordError(LogError::text("boom"), std::nullopt, /*fatal=*/true, "reason two");

  ASSERT_EQ(client->events.size(), 2u);
  EXPECT_EQ(client->events[0].error, (LogError{"StateError", "bad"}));
  EXPECT_EQ(client->events[0].stackTrace->frames(), trace.frames());
  EXPECT_EQ(client->events[0].contexts, (Json{{"tazel_logger", {{"reason", "reason one"}}}}));
  EXPECT_EQ(client->events[0].level, CrashLevel::error);  // the client's default
  EXPECT_EQ(client->events[1].contexts, (Json{{"tazel_logger", {{"reason", "reason two"}}}}));
  EXPECT_EQ(client->events[1].level, CrashLevel::fatal);
}

TEST(SentryCrashReporting, AddsWarningBreadcrumbsAtTheCurrentUtcTime) {
  auto client = std::make_shared<RecordingCrashReportingClient>();
  FakeClock clock(kNow);
  SentryCrashReporting adapter(client, clock);
  adapter.log("careful");
  ASSERT_EQ(client->breadcrumbs.size(), 1u);
  EXPECT_EQ(client->breadcrumbs[0],
            (CrashBreadcrumb{"careful", "tazel_logger", CrashLevel::warning, kNow}));
}

TEST(SentryCrashReporting, PendingResultCarriesTheClientFailure) {
  auto client = std::make_shared<RecordingCrashReportingClient>();
  SentryCrashReporting adapter(client);
  EXPECT_TRUE(adapter.captureError(LogError::text("e"), std::nullopt, false, "e").isFinished());
  client->failure = RecordingCrashReportingClient::Failure::pending;
  auto failed = adapter.captureError(LogError::text("e"), std::nullopt, false, "e");
  // Waiting on a failed future rethrows the exception stored in it, so a caller that does wait
  // gets the client's error.
  EXPECT_THROW(failed.waitForFinished(), std::runtime_error);
}

TEST(SentryCrashReporting, LoggerSwallowsEveryClientFailure) {
  auto client = std::make_shared<RecordingCrashReportingClient>();
  // The logger's state is process-wide: it is reset here against leftovers of earlier tests and
  // again at the end for later ones.
  TazelLogger::resetForTesting();
  TazelLogger::init(LogMode::silent, false);
  TazelLogger::setCrashReportingDelegate(std::make_shared<SentryCrashReporting>(client));
  // An immediate failure is thrown in the middle of the logger's call; a pending one sits in a
  // future that the adapter drops.
  for (auto failure : {RecordingCrashReportingClient::Failure::immediate,
                       RecordingCrashReportingClient::Failure::pending}) {
    client->failure = failure;
    EXPECT_NO_THROW(TazelLogger::warning("w"));
    EXPECT_NO_THROW(TazelLogger::error("e"));
  }
  client->failure = RecordingCrashReportingClient::Failure::none;
  TazelLogger::warning("w");
  TazelLogger::error("e");
  // Of the three rounds, the immediate one throws before storing and adds nothing, while the
  // pending and the working one add one each, which makes two.
  EXPECT_EQ(client->breadcrumbs.size(), 2u);  // the pending failures were taken, then failed
  EXPECT_EQ(client->events.size(), 2u);
  TazelLogger::resetForTesting();
}

TEST(DefaultCrashReportingClient, SendsNothingUntilConfigured) {
  std::vector<std::pair<std::string, CrashEvent>> sent;
  CrashEventSender sender = [&](const std::string& endpoint, const CrashEvent& event) {
    sent.emplace_back(endpoint, event);
    return QtFuture::makeReadyFuture();
  };
  auto client = std::make_shared<DefaultCrashReportingClient>();
  FakeClock clock(kNow);
  SentryCrashReporting adapter(client, clock);
  adapter.log("crumb");
  // Without a sender the capture still finishes without failure, and its event is dropped rather
  // than queued: after configure only the later event arrives.
  EXPECT_TRUE(adapter.captureError(LogError::text("e"), std::nullopt, true, "r").isFinished());
  EXPECT_FALSE(client->isConfigured());
  EXPECT_TRUE(sent.empty());

  client->configure("https://crash.example/1", sender);
  adapter.recordError(LogError::text("e"), std::nullopt, true, "r");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].first, "https://crash.example/1");
  EXPECT_EQ(sent[0].second.level, CrashLevel::fatal);
  EXPECT_EQ(sent[0].second.contexts, (Json{{"tazel_logger", {{"reason", "r"}}}}));
  // Breadcrumbs are kept even before configuration, so the early one travels with the first event
  // sent.
  ASSERT_EQ(sent[0].second.breadcrumbs.size(), 1u);
  EXPECT_EQ(sent[0].second.breadcrumbs[0].message, "crumb");
}

TEST(DefaultCrashReportingClient, KeepsOnlyTheLatestBreadcrumbs) {
  DefaultCrashReportingClient client;
  // Five more than the limit are added, so 0 to 4 are pushed out and 5 is the oldest left.
  for (std::size_t i = 0; i < DefaultCrashReportingClient::maxBreadcrumbs + 5; ++i) {
    client.addBreadcrumb({std::to_string(i), "c", CrashLevel::info, kNow});
  }
  ASSERT_EQ(client.breadcrumbs().size(), DefaultCrashReportingClient::maxBreadcrumbs);
  EXPECT_EQ(client.breadcrumbs().front().message, "5");
}

}  // namespace
}  // namespace meridale
