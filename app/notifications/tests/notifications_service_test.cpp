/*
 * Runs the service's reset against a local HTTP server, an in-memory preferences store and a clock
 * moved by hand. The fixture records the body and authorization of each unregister request, and
 * the tests compare these, the stored token record and the log with what a reset should leave.
 * Time passes only when a test advances it, so the five second limit on deleting the token is
 * checked without waiting for it.
 */
#include <gtest/gtest.h>

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <services/completer.h>
#include <tazel_logger_testing/log_recorder.h>
#include <tazel_storage/preferences_store.h>
#include <tazel_storage/shared_preferences_backend.h>
#include <tazel_storage/tazel_storage.h>
#include <test_support/event_loop.h>

#include "notifications/notifications_service.h"

namespace meridale {
namespace {

using namespace std::chrono_literals;
using testing::LogRecorder;
using testing::waitUntil;

// A messaging client that never answers, so only the bounded wait ends the deletion.
class SilentMessaging final : public MessagingClient {
 public:
  QCoro::Task<void> deleteToken() override { co_await never.future(); }
  Completer<void> never;
};

// Storage is one instance shared by the whole process, so it is closed before each set-up and
// after each test; nothing stored by one test reaches the next.
class TeardownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TazelStorage::close();
    TazelStorage::init(std::make_shared<SharedPreferencesBackend>(PreferencesStore::inMemory()));
    server.route("/notifications/unregister", [this](const QHttpServerRequest& request) {
      bodies.push_back(Json::parse(request.body().toStdString()));
      authorizations.push_back(request.value("Authorization").toStdString());
      return QHttpServerResponse(QHttpServerResponse::StatusCode::Ok);
    });
    // Port 0 lets the system choose a free port, so parallel runs do not collide. A result of 0
    // means that listening failed.
    port = server.listen(QHostAddress::LocalHost, 0);
    ASSERT_GT(port, 0);
  }
  void TearDown() override { TazelStorage::close(); }

  std::shared_ptr<NotificationsService> makeService(
      std::shared_ptr<MessagingClient> messaging = nullptr) {
    NotificationsService::Dependencies deps;
    deps.tokenProvider = []() -> QCoro::Task<std::optional<std::string>> {
      co_return std::string("id-token");
    };
    deps.serverBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
    deps.timers = timers;
    // Without a client the dependency keeps its default, and the service then logs that it could
    // not delete the token.
    if (messaging) deps.messaging = std::move(messaging);
    return std::make_shared<NotificationsService>(std::move(deps));
  }
  // Drives a reset to its end. Each poll moves the clock on by a second, so a timed wait inside
  // the reset runs out instead of hanging the test.
  void reset(NotificationsService& service, std::optional<std::string> uid) {
    bool done = false;
    // The arguments are passed as parameters so that they live in the coroutine's frame, and the
    // task is kept in a variable until done is set.
    auto wrapper = [](NotificationsService& s, std::optional<std::string> uid,
                      bool* done) -> QCoro::Task<void> {
      co_await s.reset(uid);
      *done = true;
    }(service, std::move(uid), &done);
    EXPECT_TRUE(waitUntil([&] {
      timers->advance(1s);
      return done;
    }));
  }

  QHttpServer server;
  quint16 port = 0;
  std::vector<Json> bodies;
  std::vector<std::string> authorizations;
  std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
};

// Each row gives a stored record, the uid for the reset and the tokens expected in the request. In
// the duplicates row t1 is recorded under two uids but sent once, giving t1 and t2, and a null
// updatedAt is accepted. In the incomplete row a missing uid and a numeric token drop their
// entries, so only t3 is left.
TEST_F(TeardownTest, TellsTheServerEachRecordedTokenOnceAndForgetsTheRecord) {
  struct Case {
    const char* name;
    std::optional<Json> record;
    std::optional<std::string> uid;
    std::optional<Json> sent;  // the tokens, none: no request
  };
  const Case cases[] = {
      {"no record", std::nullopt, "u1", std::nullopt},
      {"duplicates sent once",
       Json::array({{{"token", "t1"}, {"uid", "u1"}, {"updatedAt", 5}},
                    {{"token", "t1"}, {"uid", "u2"}},
                    {{"token", "t2"}, {"uid", "u1"}, {"updatedAt", nullptr}}}),
       "u1", Json::array({"t1", "t2"})},
      {"incomplete entries skipped",
       Json::array(
           {{{"token", "t1"}}, {{"token", 7}, {"uid", "u1"}}, {{"token", "t3"}, {"uid", "u1"}}}),
       "u1", Json::array({"t3"})},
      {"a mistyped date spoils the record",
       Json::array({{{"token", "t1"}, {"uid", "u1"}, {"updatedAt", "yesterday"}}}), "u1",
       std::nullopt},
      {"no uid: no request", Json::array({{{"token", "t1"}, {"uid", "u1"}}}), std::nullopt,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bodies.clear();
    if (c.record)
      TazelStorage::instance().setString(NotificationsService::kTokensKey, c.record->dump());
    auto log = LogRecorder::install();
    auto service = makeService();
    reset(*service, c.uid);
    if (c.sent) {
      ASSERT_EQ(bodies.size(), 1u);
      // Arrays compare in order, so the tokens must also come in the order of the record.
      EXPECT_EQ(bodies.front(), (Json{{"tokens", *c.sent}}));
      // Only bodies is cleared between rows, so the latest authorization is the one that belongs
      // to this row.
      EXPECT_EQ(authorizations.back(), "Bearer id-token");
    } else {
      EXPECT_TRUE(bodies.empty());
    }
    // The device token cannot be deleted here, and the record goes whatever happened.
    const auto warnings = log->messages(LogLevel::warning);
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), "[FCM] Could not delete device token"),
              warnings.end());
    // Checked for every row, also those that send nothing: an unreadable record or a missing uid
    // must not leave the tokens behind.
    EXPECT_FALSE(TazelStorage::instance().getString(NotificationsService::kTokensKey));
  }
}

TEST_F(TeardownTest, AMessagingClientThatNeverAnswersIsLeftAfterFiveSeconds) {
  auto messaging = std::make_shared<SilentMessaging>();
  auto service = makeService(messaging);
  auto log = LogRecorder::install();
  bool done = false;
  auto wrapper = [](NotificationsService& s, bool* done) -> QCoro::Task<void> {
    co_await s.reset(std::string("u1"));
    *done = true;
  }(*service, &done);
  // Lets the reset reach its timed wait before the clock moves.
  testing::drainEvents();
  // One millisecond short of the limit, so the reset must still be waiting; the single millisecond
  // below completes the five seconds.
  timers->advance(4999ms);
  testing::drainEvents();
  EXPECT_FALSE(done);
  timers->advance(1ms);
  ASSERT_TRUE(waitUntil([&] { return done; }));
  EXPECT_NE(log->all().find("[FCM] Could not delete device token"), std::string::npos);
  // The deletion itself may still end later; it changes nothing then.
  messaging->never.complete();
  testing::drainEvents();
}

}  // namespace
}  // namespace meridale
