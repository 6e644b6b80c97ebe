/*
 * Drives a sign post overlay in a real QML window and checks what a user meets there: dimming,
 * clicks, keys, focus order and the order of the accessible tree. The fixture builds a page with
 * one sign post around a target, and a manual frame scheduler with stepped animations takes the
 * place of real time, so a test decides when frames run and time passes. The usual course is
 * showFirstSign, an action on the window, 300 ms on the clock to finish the closing, then a look
 * at the shared record, the current sign and the layer's count.
 */
#include <gtest/gtest.h>
#include <QAccessible>
#include <QPromise>
#include <QQuickItem>
#include <QTest>

#include <functional>
#include <set>

#include "../../tests/step_animations.h"
#include "popovers/anchored_overlay_controller.h"
#include "popovers/overlay_layer.h"
#include "popovers/sign_post_items.h"
#include "popovers/sign_post_view_services.h"
#include "qml_testing/qml_window.h"
#include "qml_testing/test_view_scope.h"

namespace meridale {
namespace {

using std::chrono::milliseconds;

// A record held in memory. Its future is finished in the constructor, so no test here waits for a
// load. The marks form a set: they tell whether a sign was recorded, not how often.
class Records : public SignPostRecords {
 public:
  Records() {
    promise.start();
    promise.finish();
  }
  QFuture<void> initialized() override { return promise.future(); }
  bool shouldShowSign(const std::string& id) const override { return !marked.contains(id); }
  void markSignAsShown(const std::string& id) override { marked.insert(id); }
  QPromise<void> promise;
  std::set<std::string> marked;
};

class SignPostTest : public ::testing::Test {
 protected:
  // The scheduler and the view services go in before the QML is created, so that the items find
  // them from the start.
  void SetUp() override {
    AnchoredOverlayController::setDefaultScheduler(&frames);
    // The lambda reads the fixture's records at each call, so these services must not outlive the
    // fixture; TearDown replaces them while it is still alive.
    testing::testViewScope().provide(SignPostViewServices{.records = [this] { return records; }});
    ui.window.resize(800, 600);
    ui.window.show();
    // Grabbing the window and sending it input need it on screen. A fatal failure here makes
    // GoogleTest skip the test body, while TearDown still runs.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ui.window));
    // The target covers 100 to 140 on both axes, and the points used by the tests follow from
    // that: (115, 115) and (120, 120) lie on it, (700, 50) and (700, 500) on the bare page. The
    // overlay layer is declared after the signs, so at equal z it draws above them.
    root = ui.create(R"(Item {
    id: root
    anchors.fill: parent
    property int pageClicks: 0
    property int targetClicks: 0
    property alias overlayLayer: layer
    property alias signs: signs
    SignPostOverlay {
        id: signs
        anchors.fill: parent
        Rectangle {
            anchors.fill: parent
            color: "white"
            MouseArea { anchors.fill: parent; onClicked: root.pageClicks++ }
            Item {
                objectName: "before"; x: 20; y: 100; width: 40; height: 40; activeFocusOnTab: true
                Accessible.role: Accessible.Button; Accessible.name: "before"
            }
            TutorialSignPost {
                id: post
                x: 100; y: 100
                signId: "add_new"
                title: "Add a person or place"
                description: "Start by adding a new location by tapping this button."
                Rectangle {
                    objectName: "target"
                    property int escapes: 0
                    width: 40; height: 40; color: "red"
                    focus: true
                    activeFocusOnTab: true
                    Keys.onEscapePressed: escapes++
                    // Its action by the keyboard, as a shortcut would run it.
                    Keys.onReturnPressed: post.acted()
                    MouseArea { anchors.fill: parent; onClicked: root.targetClicks++ }
                }
            }
            Item { objectName: "after"; x: 200; y: 100; width: 40; height: 40; activeFocusOnTab: true }
        }
    }
    OverlayLayer { id: layer; anchors.fill: parent }
})");
    ASSERT_NE(root, nullptr);
    // The root fills its parent, so it takes the window's 800 by 600 only once it hangs under the
    // content item.
    root->setParentItem(ui.window.contentItem());
    layer = root->property("overlayLayer").value<OverlayLayer*>();
    signs = root->property("signs").value<SignPostOverlay*>();
  }
  // The QML goes first, while the services and the scheduler it uses are still in place. The
  // default scheduler is then cleared, because it points at a member that dies with the fixture.
  void TearDown() override {
    ui.clear();
    testing::restoreInertViewServices();
    AnchoredOverlayController::setDefaultScheduler(nullptr);
  }
  // Events are delivered on both sides of the frame: first the queued calls that may ask for it,
  // then whatever the frame itself has posted.
  void frame() {
    QCoreApplication::processEvents();
    frames.runFrame();
    QCoreApplication::processEvents();
  }
  // Registration, the second's wait, then the entry's first frames.
  void showFirstSign() {
    frame();  // registers
    frame();  // queued: the wait starts after this frame
    frames.advance(milliseconds(1000));
    // After the first of these frames the entry exists but is neither measured nor shown; the
    // others bring it up. The animation step that follows carries the fade on, so that a grabbed
    // picture shows the full dim.
    for (int i = 0; i < 4; ++i) frame();
    animations.step(400);
  }

  // Members are destroyed in reverse order, so the window goes before the records, the scheduler
  // and the animations.
  StepAnimations animations;
  FrameScheduler frames{FrameScheduler::Manual{}};
  // Shared with the view services, so a test sees the marks made by the overlay in the same
  // object.
  std::shared_ptr<Records> records = std::make_shared<Records>();
  testing::QmlWindow ui;
  // These three point into the tree made in SetUp and must not be used after TearDown has cleared
  // it.
  QQuickItem* root = nullptr;
  OverlayLayer* layer = nullptr;
  SignPostOverlay* signs = nullptr;
};

TEST_F(SignPostTest, DimsAroundTheRingedTargetAndAbsorbsPressesOnTheDim) {
  showFirstSign();
  ASSERT_EQ(signs->currentSignId(), "add_new");
  ASSERT_EQ(layer->count(), 1);
  const QImage shot = ui.window.grabWindow();
  // The white page at half brightness is 255 / 2 = 127.5; 128 with a tolerance of 1 accepts either
  // rounding.
  const QRgb dimmed = shot.pixel(700, 500);
  EXPECT_NEAR(qRed(dimmed), 128, 1);
  EXPECT_NEAR(qGreen(dimmed), 128, 1);
  // The middle of the target keeps its pure red, so the dim leaves it out.
  const QRgb inside = shot.pixel(120, 120);
  EXPECT_NEAR(qRed(inside), 255, 1);
  EXPECT_NEAR(qGreen(inside), 0, 1);
  // The sign's pop-over is open under the target.
  auto* entry = signs->currentEntry();
  ASSERT_NE(entry, nullptr);
  auto* controller = entry->property("controller").value<AnchoredOverlayController*>();
  ASSERT_NE(controller, nullptr);
  EXPECT_TRUE(controller->isShown());
  EXPECT_EQ(controller->resolvedSide(), ResolvedAnchoredSide::bottom);
  EXPECT_EQ(controller->overlaySize()->width(), 300);

  // A point on the dim, away from both the target and the pop-over. The press is swallowed: the
  // page's mouse area under it counts nothing, and the sign doesn't take it as a wish to close.
  QTest::mouseClick(&ui.window, Qt::LeftButton, {}, QPoint(700, 50));
  EXPECT_EQ(root->property("pageClicks").toInt(), 0);
  EXPECT_FALSE(controller->isClosing());
}

TEST_F(SignPostTest, AClickOnTheTargetReachesItClosesTheSignAndRecordsIt) {
  showFirstSign();
  auto* entry = signs->currentEntry();
  ASSERT_NE(entry, nullptr);
  auto* controller = entry->property("controller").value<AnchoredOverlayController*>();
  QTest::mouseClick(&ui.window, Qt::LeftButton, {}, QPoint(115, 115));
  QCoreApplication::processEvents();
  EXPECT_EQ(root->property("targetClicks").toInt(), 1);
  EXPECT_TRUE(controller->isClosing());
  // The closing has begun but not ended. The sign is recorded at its end, so the record must still
  // be empty here.
  EXPECT_TRUE(records->marked.empty());
  // Long enough for the closing to run out; the mark, the empty current sign and the empty layer
  // all follow from it.
  frames.advance(milliseconds(300));
  QCoreApplication::processEvents();
  EXPECT_TRUE(records->marked.contains("add_new"));
  EXPECT_EQ(signs->currentSignId(), "");
  EXPECT_EQ(layer->count(), 0);
}

// However the control is used, by a tap or by keys, the sign moves on and counts as shown.
TEST_F(SignPostTest, TheControlUsedByKeysClosesTheSignAndRecordsItAsATapDoes) {
  auto* target = root->findChild<QQuickItem*>(QStringLiteral("target"));
  ASSERT_NE(target, nullptr);
  // Key events go to the window's focus item, so the target must hold the focus for Return to run
  // its handler, which calls post.acted(). No click takes part in this test.
  target->forceActiveFocus();
  showFirstSign();
  auto* controller =
      signs->currentEntry()->property("controller").value<AnchoredOverlayController*>();
  ASSERT_NE(controller, nullptr);
  QTest::keyClick(&ui.window, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_TRUE(controller->isClosing());
  frames.advance(milliseconds(300));
  QCoreApplication::processEvents();
  EXPECT_TRUE(records->marked.contains("add_new"));
  EXPECT_EQ(signs->currentSignId(), "");
  EXPECT_EQ(layer->count(), 0);
}

// The sign lies in the overlay layer, last in the window, yet Tab reaches it right after the
// control it rings, and Shift+Tab walks the same stops back; once it closes, the focus it had
// goes back to the control.
TEST_F(SignPostTest, TabReachesTheSignRightAfterItsControlAndShiftTabWalksBack) {
  auto* before = root->findChild<QQuickItem*>(QStringLiteral("before"));
  auto* target = root->findChild<QQuickItem*>(QStringLiteral("target"));
  auto* after = root->findChild<QQuickItem*>(QStringLiteral("after"));
  ASSERT_TRUE(before && target && after);
  showFirstSign();
  QQuickItem* dismiss =
      signs->currentEntry()->findChild<QQuickItem*>(QStringLiteral("signDismiss"));
  ASSERT_NE(dismiss, nullptr);
  // The focus may sit on an item inside a stop, so the search climbs the parents until one of the
  // four stops matches. It gives null when the focus is outside all of them.
  const auto focused = [&]() -> QQuickItem* {
    for (QQuickItem* item = ui.window.activeFocusItem(); item; item = item->parentItem()) {
      for (QQuickItem* stop : {before, target, dismiss, after})
        if (item == stop) return stop;
    }
    return nullptr;
  };
  // Turns a stop into text so that a failed comparison prints something readable; a null item
  // becomes "none".
  const auto name = [&](QQuickItem* item) {
    return item == dismiss ? std::string("dismiss")
           : item          ? item->objectName().toStdString()
                           : std::string("none");
  };
  before->forceActiveFocus();
  // Starting at "before", three Tabs must visit the target, the sign's button and "after". The
  // loop below starts where this one ends and takes the same path in reverse.
  for (QQuickItem* expected : {target, dismiss, after}) {
    QTest::keyClick(&ui.window, Qt::Key_Tab);
    EXPECT_EQ(name(focused()), name(expected)) << "Tab";
  }
  for (QQuickItem* expected : {dismiss, target, before}) {
    QTest::keyClick(&ui.window, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(name(focused()), name(expected)) << "Shift+Tab";
  }
  // From the last stop of the page the order goes round past the sign.
  after->forceActiveFocus();
  QTest::keyClick(&ui.window, Qt::Key_Tab);
  EXPECT_NE(focused(), dismiss);
  // Dismissed from the keyboard, the sign hands the focus back to its control.
  target->forceActiveFocus();
  QTest::keyClick(&ui.window, Qt::Key_Tab);
  ASSERT_EQ(name(focused()), "dismiss");
  QTest::keyClick(&ui.window, Qt::Key_Return);
  QCoreApplication::processEvents();
  frames.advance(milliseconds(300));
  QCoreApplication::processEvents();
  EXPECT_EQ(signs->currentSignId(), "");
  EXPECT_EQ(name(focused()), "target");
}

// The sign stands over the page and dims it: a screen reader, which reads the window's tree in
// order, reaches it before the page's controls, while it still draws over them; once it closes
// the layer is back where it stood, after the page.
TEST_F(SignPostTest, AScreenReaderReachesTheSignBeforeThePageItCovers) {
  // Collects the accessible names depth first, a parent before its children, which is the order
  // the test compares. Nodes without a name are walked through but leave no entry.
  const auto read = [this] {
    QStringList names;
    // A std::function rather than auto, because the lambda calls itself by name.
    const std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
      if (node == nullptr) return;
      if (!node->text(QAccessible::Name).isEmpty()) names.append(node->text(QAccessible::Name));
      for (int i = 0; i < node->childCount(); ++i) walk(node->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(&ui.window));
    return names;
  };
  // The order of the children before the sign opens. It is compared as a whole at the end, so a
  // layer put back one place off would fail.
  const QList<QQuickItem*> resting = root->childItems();
  showFirstSign();
  const QStringList names = read();
  const qsizetype sign = names.indexOf("Add a person or place");
  ASSERT_GE(sign, 0) << names.join(", ").toStdString();
  // Were "before" absent, indexOf would give -1 and this would fail too, since sign is at least 0.
  EXPECT_LT(sign, names.indexOf("before")) << names.join(", ").toStdString();
  // Reading order and drawing order are checked apart. A layer merely moved ahead of the page
  // would be covered by it, and this pixel would be white, 255 instead of 128.
  const QRgb dimmed = ui.window.grabWindow().pixel(700, 500);
  EXPECT_NEAR(qRed(dimmed), 128, 1) << "the sign is drawn under the page";

  QTest::keyClick(&ui.window, Qt::Key_Escape);
  QCoreApplication::processEvents();
  frames.advance(milliseconds(300));
  QCoreApplication::processEvents();
  ASSERT_EQ(signs->currentSignId(), "");
  EXPECT_EQ(root->childItems(), resting);
  // The child order alone wouldn't show a z left over from the time the sign was open.
  EXPECT_EQ(layer->z(), 0);
}

TEST_F(SignPostTest, EscapeDismissesTheSignAndThenReachesTheFocusedControlAgain) {
  QQuickItem* target = nullptr;
  for (QQuickItem* item : root->findChildren<QQuickItem*>()) {
    // The target is the item that declares "escapes"; on any other, property() returns an invalid
    // variant.
    if (item->property("escapes").isValid()) target = item;
  }
  ASSERT_NE(target, nullptr);
  ASSERT_TRUE(QMetaObject::invokeMethod(target, "forceActiveFocus"));
  showFirstSign();
  auto* controller =
      signs->currentEntry()->property("controller").value<AnchoredOverlayController*>();
  ASSERT_NE(controller, nullptr);
  QTest::keyClick(&ui.window, Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_TRUE(controller->isClosing());
  frames.advance(milliseconds(300));
  QCoreApplication::processEvents();
  EXPECT_TRUE(records->marked.contains("add_new"));
  EXPECT_EQ(signs->currentSignId(), "");
  // The target had the focus when the sign opened, yet the first Escape went to the sign alone.
  EXPECT_EQ(target->property("escapes").toInt(), 0) << "the sign's Escape reached the control";
  // With the sign gone nothing takes the key first. The count going from 0 to 1 also shows that
  // the target has the focus.
  QTest::keyClick(&ui.window, Qt::Key_Escape);
  EXPECT_EQ(target->property("escapes").toInt(), 1);
}

TEST_F(SignPostTest, AClickOnTheTargetAsTheSignOpensReachesIt) {
  // The opening steps of showFirstSign, taken by hand to stop one frame after the wait.
  frame();
  frame();
  frames.advance(milliseconds(1000));
  frame();  // the sign's entry is made, neither measured nor shown yet
  ASSERT_EQ(layer->count(), 1);
  QTest::mouseClick(&ui.window, Qt::LeftButton, {}, QPoint(115, 115));
  QCoreApplication::processEvents();
  EXPECT_EQ(root->property("targetClicks").toInt(), 1);
  // The click must not fall through to the page's own mouse area, which lies below the target.
  EXPECT_EQ(root->property("pageClicks").toInt(), 0);
}

TEST_F(SignPostTest, AVanishedTargetDiscontinuesTheSignWithoutRecordingIt) {
  showFirstSign();
  auto* post = root->findChild<SignPost*>();
  ASSERT_NE(post, nullptr);
  // Hiding the post hides the target inside it. Unlike the tests that close the sign, this one
  // gives the clock no 300 ms: a few frames are enough for the sign to go.
  post->setVisible(false);
  animations.step(16);
  for (int i = 0; i < 4; ++i) frame();
  EXPECT_EQ(signs->currentSignId(), "");
  // With nothing marked, shouldShowSign still answers true, so the sign can be shown another time.
  EXPECT_TRUE(records->marked.empty());
}

}  // namespace
}  // namespace meridale
