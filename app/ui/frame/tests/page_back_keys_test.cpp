#include <QGuiApplication>
#include <QKeyEvent>
#include <QSignalSpy>

#include "frame_fixture.h"
#include "sheets/bottom_sheet_host.h"
#include "sheets/bottom_sheet_route.h"

namespace meridale {
namespace {

using testing::drainEvents;
using testing::FrameFixture;

// Two navigators as the root view has them: a shell's, covered and out of input, and the root
// one in front with a page on top of a hidden one; the sheets over them all.
constexpr char kPages[] = R"(Item {
  id: root
  property int backs: 0
  property int behindBacks: 0
  property alias sheets: sheets
  property alias sheet: sheet
  PageBackKeys { pages: pages }
  Item {
    id: pages
    anchors.fill: parent
    Item {
      anchors.fill: parent
      enabled: false
      property Item currentPage: behind
      CustomScaffold {
        id: behind
        anchors.fill: parent
        appBar: AdaptiveAppBar { leading: TazelBackButton { backAction: () => root.behindBacks++ } }
      }
    }
    Item {
      anchors.fill: parent
      property Item currentPage: front
      CustomScaffold {
        anchors.fill: parent
        visible: false
        appBar: AdaptiveAppBar { leading: TazelBackButton { backAction: () => root.behindBacks++ } }
      }
      CustomScaffold {
        id: front
        objectName: "front"
        anchors.fill: parent
        appBar: AdaptiveAppBar { title: "Page"; leading: TazelBackButton { backAction: () => root.backs++ } }
        Column {
          Item {
            objectName: "takesEscape"
            width: 40; height: 40
            activeFocusOnTab: true
            Keys.onEscapePressed: {}
          }
          TextInput { objectName: "field"; width: 100; height: 20 }
        }
      }
    }
  }
  BottomSheetHost { id: sheets; anchors.fill: parent }
  Component { id: sheet; Item { implicitHeight: 200 } }
})";

class PageBackKeysTest : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    root = show(kPages);
    ASSERT_TRUE(root);
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  void TearDown() override {
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    FrameFixture::TearDown();
  }
  int backs() const { return root->property("backs").toInt(); }
  int behindBacks() const { return root->property("behindBacks").toInt(); }
  // The key as the window system sends it.
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(&window, key, modifiers);
  }

  QQuickItem* root = nullptr;
};

TEST_F(PageBackKeysTest, EscapeAndTheBackKeyRunTheFrontPagesBackControlInEitherDirection) {
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int backs;
  };
  const Case cases[] = {{Qt::Key_Escape, Qt::NoModifier, 1},
                        {Qt::Key_Left, Qt::AltModifier, 1},
                        // Not back, in a mirrored layout either.
                        {Qt::Key_Right, Qt::AltModifier, 0},
                        {Qt::Key_Left, Qt::NoModifier, 0},
                        {Qt::Key_Escape, Qt::ShiftModifier, 0}};
  for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
    QGuiApplication::setLayoutDirection(direction);
    for (const Case& c : cases) {
      SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString() +
                   (direction == Qt::RightToLeft ? " right to left" : ""));
      const int before = backs();
      press(c.key, c.modifiers);
      EXPECT_EQ(backs() - before, c.backs);
    }
  }
  // Never the page behind, covered or hidden.
  EXPECT_EQ(behindBacks(), 0);
  // A held key goes back once.
  const int before = backs();
  press(Qt::Key_Escape);
  QKeyEvent held(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
  QCoreApplication::sendEvent(&window, &held);
  EXPECT_EQ(backs() - before, 1);
}

TEST_F(PageBackKeysTest, AControlThatTakesEscapeKeepsItAndAFieldThatDoesNotLetsThePageGoBack) {
  QQuickItem* takes = find(root, "takesEscape");
  takes->forceActiveFocus();
  press(Qt::Key_Escape);
  EXPECT_EQ(backs(), 0);
  // Alt+Left is not its key.
  press(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(backs(), 1);
  find(root, "field")->forceActiveFocus();
  press(Qt::Key_Escape);
  EXPECT_EQ(backs(), 2);
}

TEST_F(PageBackKeysTest, WhatLiesOverThePageKeepsTheKeysAndAnOpenSheetTakesEscapeAlone) {
  // A field laid over the window beside the root view, as the location search lays its box.
  QQuickItem* over = show("TextInput { width: 100; height: 20 }");
  ASSERT_TRUE(over);
  over->forceActiveFocus();
  press(Qt::Key_Escape);
  press(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(backs(), 0);

  auto* sheets = root->property("sheets").value<BottomSheetHost*>();
  auto* sheet = root->property("sheet").value<QQmlComponent*>();
  ASSERT_TRUE(sheets && sheet);
  sheets->setScheduler(&frames);
  BottomSheetRoute* route = sheets->push(sheet);
  ASSERT_TRUE(route);
  press(Qt::Key_Escape);
  EXPECT_TRUE(route->closing());
  EXPECT_EQ(backs(), 0);
  // Still on screen while it goes, with the focus given back to the page: the page stays.
  find(root, "field")->forceActiveFocus();
  press(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(backs(), 0);
  frames.advanceFrames(std::chrono::seconds(2));
  drainEvents();
  ASSERT_EQ(sheets->count(), 0);
  find(root, "field")->forceActiveFocus();
  press(Qt::Key_Escape);
  EXPECT_EQ(backs(), 1);
}

TEST_F(PageBackKeysTest, WithNoControlFocusedThePageGoesBackAndWithoutABackControlNothingDoes) {
  window.contentItem()->forceActiveFocus();
  press(Qt::Key_Escape);
  EXPECT_EQ(backs(), 1);
  // A page of its own without one: the automatic back shows only when the router can pop.
  items.clear();
  root = show(R"(Item {
  PageBackKeys { pages: pages }
  Item {
    id: pages
    anchors.fill: parent
    Item {
      anchors.fill: parent
      property Item currentPage: page
      CustomScaffold { id: page; anchors.fill: parent; appBar: AdaptiveAppBar { title: "Home" } }
    }
  }
})");
  ASSERT_TRUE(root);
  window.contentItem()->forceActiveFocus();
  const std::string from = router->location();
  press(Qt::Key_Escape);
  EXPECT_EQ(router->location(), from);
  router->push("/changelogs");
  drainEvents();
  press(Qt::Key_Escape);
  EXPECT_EQ(router->location(), from) << "the automatic back did not pop";
}

}  // namespace
}  // namespace meridale
