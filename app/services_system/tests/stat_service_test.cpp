/*
 * Tests the posting of usage statistics as JSON over HTTP, against real local servers rather than
 * a mocked client. Each call returns a task that gives true on success and false otherwise, so a
 * bad status, a timeout or a failed connection does not reach the caller as an exception. The
 * configuration is global: the fixture points it at the fake endpoint before each test and
 * restores the default afterwards, and some tests replace it midway.
 */
#include "services_system/stat_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLoggingCategory>

#include <functional>
#include <string>
#include <vector>

#include "fake_stats_endpoint.h"

namespace meridale {
namespace {

using ::testing::ElementsAre;
using testing::FakeStatsEndpoint;
using ::testing::HasSubstr;

// Collects what the statistics write to the developer log.
class StatsLog {
 public:
  // The rule lets debug messages of this category through. The lines outlive the object, so those
  // of an earlier test are cleared before the handler goes in.
  StatsLog() {
    QLoggingCategory::setFilterRules(QStringLiteral("meridale.stats.debug=true"));
    lines().clear();
    previous_ = qInstallMessageHandler(&StatsLog::handle);
  }
  // Puts back the handler found at construction, so nested objects of this class must end in
  // reverse order of creation.
  ~StatsLog() {
    qInstallMessageHandler(previous_);
    QLoggingCategory::setFilterRules(QString());
  }
  // Qt takes a plain function pointer as message handler, which cannot carry an object; the list
  // is therefore static and shared by all instances.
  static std::vector<std::string>& lines() {
    static std::vector<std::string> collected;
    return collected;
  }

 private:
  // While installed, this swallows messages of other categories instead of passing them to the
  // previous handler.
  static void handle(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (context.category && std::string(context.category) == "meridale.stats") {
      lines().push_back(message.toStdString());
    }
  }
  QtMessageHandler previous_;
};

class StatServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { StatService::configure({fake.endpoint(), std::chrono::seconds(10)}); }
  void TearDown() override { StatService::configure(StatService::defaultConfig()); }

  FakeStatsEndpoint fake;
};

// One row: a label for failure messages, a call to run later and the exact body it must post. The
// call is wrapped in a function so that nothing is sent before the loop has cleared the earlier
// bodies.
struct PayloadCase {
  std::string name;
  std::function<QCoro::Task<bool>()> send;
  std::string body;
};

TEST_F(StatServiceTest, PostsExactOrderedBodies) {
  // Whole texts are compared, so field order counts. A missing location leaves its field out, and
  // an empty fields object drops the "fields" key. Arguments do not follow the order of the
  // fields: in the row with a location, false, true, false sets only with_icon_color, so the
  // second flag is the colour.
  const std::vector<PayloadCase> cases = {
      {"app open", [] { return StatService::logAppOpen(); }, R"({"label":"app_opened"})"},
      {"screen view", [] { return StatService::logScreenView("HomePage", "Home"); },
       R"({"label":"screen_view","fields":{"screen_class":"HomePage","screen_name":"Home"}})"},
      {"edited without location",
       [] { return StatService::logEntityEdited(std::nullopt, true, false, true); },
       R"({"label":"entity_edited","fields":{"with_name":true,"with_icon":true,"with_icon_color":false}})"},
      {"edited with location",
       [] { return StatService::logEntityEdited("city", false, true, false); },
       R"({"label":"entity_edited","fields":{"with_name":false,"with_icon":false,"with_icon_color":true,"location_type":"city"}})"},
      {"tray disabled", [] { return StatService::logSystemTrayToggle(true, false); },
       R"({"label":"system_tray_disabled","fields":{"from_system_tray_page":true,"setting_value":"disabled"}})"},
      {"tray enabled", [] { return StatService::logSystemTrayToggle(false, true); },
       R"({"label":"system_tray_enabled","fields":{"from_system_tray_page":false,"setting_value":"enabled"}})"},
      {"reminder set",
       [] { return StatService::logReminderSet(true, false, ReminderLeadTime::fifteenMinutes); },
       R"({"label":"reminder_set","fields":{"fan_out":true,"lead_time":"fifteenMinutes","for_entity":false}})"},
      {"entity added", [] { return StatService::logEntityAdded("country", true, false, true); },
       R"({"label":"entity_added","fields":{"with_name":true,"with_icon":true,"with_icon_color":false,"location_type":"country"}})"},
      {"share", [] { return StatService::logShare("entity_text", "id-1", "copy"); },
       R"({"label":"share","fields":{"content_type":"entity_text","item_id":"id-1","method":"copy"}})"},
      {"search typed as is", [] { return StatService::logSearch("Zürich \"old\""); },
       R"({"label":"search","fields":{"search_term":"Zürich \"old\""}})"},
      {"empty fields", [] { return StatService::postStat("x", nlohmann::ordered_json::object()); },
       R"({"label":"x"})"},
  };
  for (const auto& c : cases) {
    fake.bodies.clear();
    EXPECT_TRUE(QCoro::waitFor(c.send())) << c.name;
    EXPECT_THAT(fake.bodies, ElementsAre(c.body)) << c.name;
  }
  // The loop clears the bodies but not the content types, so this is the type sent with the first
  // row.
  EXPECT_EQ(fake.contentTypes.front(), "application/json");
}

TEST_F(StatServiceTest, ErrorStatusFailsOnceWithoutRetryAndIsLoggedAtDebug) {
  StatsLog log;
  fake.status = QHttpServerResponse::StatusCode::InternalServerError;
  EXPECT_FALSE(QCoro::waitFor(StatService::logAppOpen()));
  // One body means one attempt. The log then holds a fixed message followed by a line with the
  // detail, here the status code.
  EXPECT_EQ(fake.bodies.size(), 1u);
  ASSERT_EQ(StatsLog::lines().size(), 2u);
  EXPECT_EQ(StatsLog::lines()[0], "Failed to post stat to cloud function");
  EXPECT_THAT(StatsLog::lines()[1], HasSubstr("500"));
}

TEST_F(StatServiceTest, SilentServerTimesOut) {
  StatsLog log;
  QTcpServer silent;  // accepts and never answers
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
  // Replaces the fixture's ten seconds, so the test waits only briefly and the limit can be
  // recognised in the logged text.
  StatService::configure(
      {QUrl(QStringLiteral("http://127.0.0.1:%1/logStat").arg(silent.serverPort())),
       std::chrono::milliseconds(50)});
  EXPECT_FALSE(QCoro::waitFor(StatService::logSignedIn()));
  ASSERT_EQ(StatsLog::lines().size(), 2u);
  EXPECT_THAT(StatsLog::lines()[1], HasSubstr("within 50 ms"));
}

TEST_F(StatServiceTest, UnreachableEndpointAndEmptySettingNeverFailTheCaller) {
  // Nothing is expected to listen on port 1, so this connection fails. The second configuration
  // has no address at all, and it too must end in false rather than in an exception.
  StatService::configure(
      {QUrl(QStringLiteral("http://127.0.0.1:1/logStat")), std::chrono::seconds(5)});
  EXPECT_FALSE(QCoro::waitFor(StatService::logSignedOut()));
  StatService::configure({});
  EXPECT_FALSE(QCoro::waitFor(StatService::logSignedOut()));
}

}  // namespace
}  // namespace meridale
