/*
 * Checks the permission flow against a scripted facility and recorded sheets, then a real sheet in
 * a QML scene. In the flow tests the fakes count requests and visits to the settings, and keep the
 * sheet's callback so that the test can press the button itself. The last test leaves the flow
 * out: it opens a sheet directly, moves the animation frames by hand and clicks the button in the
 * window.
 */
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <test_support/event_loop.h>

#include "notifications/permissions.h"
#include "notifications/qml_permission_sheets.h"
#include "qml_testing/sheet_host_scene.h"
#include "sheets/bottom_sheet_host.h"

namespace meridale {
namespace {

using namespace std::chrono_literals;

// The status and the answer to a request are set apart, so a test can let the request end
// differently from the look before it.
class FakeFacility final : public PermissionFacility {
 public:
  PermissionStatus current = PermissionStatus::denied;
  PermissionStatus answer = PermissionStatus::denied;
  int requests = 0;
  int settingsOpened = 0;
  QCoro::Task<PermissionStatus> status(Permission) override { co_return current; }
  QCoro::Task<PermissionStatus> request(Permission) override {
    ++requests;
    co_return answer;
  }
  void openAppSettings() override { ++settingsOpened; }
};

// Records which sheet was shown with which text and keeps its button action without running it.
class FakeSheets final : public PermissionSheets {
 public:
  std::vector<std::string> shown;  // "denied: text" or "blocked: text"
  std::function<void()> action;
  void showDenied(QQuickItem*, const QString& text, std::function<void()> retry) override {
    shown.push_back("denied: " + text.toStdString());
    action = std::move(retry);
  }
  void showPermanentlyDenied(QQuickItem*, const QString& text,
                             std::function<void()> openSettings) override {
    shown.push_back("blocked: " + text.toStdString());
    action = std::move(openSettings);
  }
};

// Runs one check to its end and returns its result. If it never ends, the expectation fails and
// false is returned. The two texts, off and blocked, show in the recorded sheets which one was
// used.
bool check(PermissionUtils& utils, QQuickItem* context, int* retries) {
  std::optional<bool> result;
  auto wrapper = [](PermissionUtils& utils, QPointer<QQuickItem> context, int* retries,
                    std::optional<bool>* result) -> QCoro::Task<void> {
    *result = co_await utils.checkPermission(
        context, Permission::notification, "off", [retries] { ++*retries; }, "blocked");
  }(utils, context, retries, &result);
  EXPECT_TRUE(testing::waitUntil([&] { return result.has_value(); }));
  return result.value_or(false);
}

// Covers the outcomes of the first look and of the request, with the sheet and the number of
// requests each should lead to.
TEST(PermissionUtilsTest, AsksOnceAndExplainsARefusal) {
  using S = PermissionStatus;
  struct Case {
    const char* name;
    S status;
    S answer;
    bool granted;
    int requests;
    const char* sheet;  // none: ""
  };
  // Where no request is expected, the scripted answer would turn the result round. In the first
  // row, for example, an unneeded request would be answered with denied and the check would give
  // false.
  const Case cases[] = {
      {"already granted", S::granted, S::denied, true, 0, ""},
      {"granted when asked", S::denied, S::granted, true, 1, ""},
      {"refused when asked", S::denied, S::denied, false, 1, "denied: off"},
      {"blocked when asked", S::denied, S::permanentlyDenied, false, 1, "blocked: blocked"},
      {"blocked before", S::permanentlyDenied, S::granted, false, 0, "blocked: blocked"},
      {"restricted", S::restricted, S::granted, false, 0, ""},
  };
  QQuickItem view;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto facility = std::make_shared<FakeFacility>();
    auto sheets = std::make_shared<FakeSheets>();
    facility->current = c.status;
    facility->answer = c.answer;
    PermissionUtils utils(facility, sheets);
    int retries = 0;
    EXPECT_EQ(check(utils, &view, &retries), c.granted);
    EXPECT_EQ(facility->requests, c.requests);
    // The whole list is compared, so a second sheet would fail as well.
    EXPECT_EQ(sheets->shown, std::string(c.sheet).empty() ? std::vector<std::string>{}
                                                          : std::vector<std::string>{c.sheet});
    // The sheet's button: try again, or the system settings.
    if (sheets->action) sheets->action();
    // One press must run exactly the action of the sheet shown: a retry for denied, the settings
    // for blocked, neither without a sheet.
    EXPECT_EQ(retries, std::string(c.sheet).starts_with("denied") ? 1 : 0);
    EXPECT_EQ(facility->settingsOpened, std::string(c.sheet).starts_with("blocked") ? 1 : 0);
  }
}

// The facility's defaults deny both the look and the request, so the flow gets as far as choosing
// a sheet and must stop there for want of a view.
TEST(PermissionUtilsTest, AViewThatIsGoneGetsNoSheet) {
  auto facility = std::make_shared<FakeFacility>();
  auto sheets = std::make_shared<FakeSheets>();
  PermissionUtils utils(facility, sheets);
  int retries = 0;
  EXPECT_FALSE(check(utils, nullptr, &retries));
  EXPECT_TRUE(sheets->shown.empty());
}

TEST(PermissionSheetTest, ShowsTheTextAndRunsItsActionAsItCloses) {
  testing::SheetHostScene scene;
  ASSERT_NO_FATAL_FAILURE(scene.show(nullptr, QSize(360, 640)));
  QQuickItem* root = scene.root.get();
  BottomSheetHost* host = scene.host;

  QmlPermissionSheets sheets;
  int retries = 0;
  sheets.showDenied(scene.page, "Notifications are off.", [&] { ++retries; });
  // Two seconds of frames let the sheet finish opening, so the button is at its final place when
  // its centre is worked out.
  scene.frames.advanceFrames(2s);
  ASSERT_EQ(host->count(), 1);
  auto* message = root->findChild<QQuickItem*>("message");
  ASSERT_TRUE(message);
  EXPECT_EQ(message->property("text").toString(), "Notifications are off.");
  auto* button = root->findChild<QQuickItem*>("actionButton");
  ASSERT_TRUE(button);
  EXPECT_FALSE(button->property("text").toString().isEmpty());
  // The click needs window coordinates, so the middle of the button is mapped out of its own.
  const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
  QTest::mouseClick(&scene.window, Qt::LeftButton, {}, centre.toPoint());
  scene.frames.advanceFrames(2s);
  EXPECT_EQ(retries, 1);
  // Objects given to deleteLater go only when their deferred delete events are delivered, and no
  // event loop is running here to do it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(host->count(), 0);
}

}  // namespace
}  // namespace meridale
