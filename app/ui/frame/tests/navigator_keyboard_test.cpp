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
  Item {
    id: pages
    anchors.fill: parent
    Item {
      anchors.fill: parent
      enabled: false
      NavigatorKeyboard { page: behind }
      CustomScaffold {
        id: behind
        anchors.fill: parent
        appBar: AdaptiveAppBar { leading: TazelBackButton { backAction: () => root.behindBacks++ } }
      }
    }
    Item {
      anchors.fill: parent
      NavigatorKeyboard { page: front }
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

class NavigatorBackKeysTest : public FrameFixture {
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

TEST_F(NavigatorBackKeysTest, EscapeAndTheBackKeyRunTheFrontPagesBackControlInEitherDirection) {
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

TEST_F(NavigatorBackKeysTest, AControlThatTakesEscapeKeepsItAndAFieldThatDoesNotLetsThePageGoBack) {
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

TEST_F(NavigatorBackKeysTest, WhatLiesOverThePageKeepsTheKeysAndAnOpenSheetTakesEscapeAlone) {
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

TEST_F(NavigatorBackKeysTest,
       WithNoControlFocusedThePageGoesBackAndWithoutABackControlNothingDoes) {
  window.contentItem()->forceActiveFocus();
  press(Qt::Key_Escape);
  EXPECT_EQ(backs(), 1);
  // A page of its own without one: the automatic back shows only when the router can pop.
  items.clear();
  root = show(R"(Item {
  Item {
    id: pages
    anchors.fill: parent
    Item {
      anchors.fill: parent
      NavigatorKeyboard { page: page }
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

// A navigator three pages deep at most, as the root view's navigators look from outside: a
// covered page is hidden and takes no input, the page in front has the focus.
constexpr char kNavigator[] = R"(Item {
  id: root
  Item {
    id: pages
    anchors.fill: parent
    Item {
      id: navigator
      objectName: "navigator"
      anchors.fill: parent
      property int depth: 1
      property bool busy: false
      NavigatorKeyboard { depth: navigator.depth; busy: navigator.busy }
      Column {
        visible: navigator.depth === 1
        enabled: visible
        Item {
          width: 40; height: 40
          KeyTarget { objectName: "opener"; action: () => navigator.depth = 2 }
        }
        Item {
          objectName: "other"
          width: 40; height: 40
          enabled: root.otherEnabled
          KeyTarget { objectName: "lastOpener"; action: () => navigator.depth = 2 }
        }
        MouseArea { objectName: "clicked"; width: 40; height: 40; onClicked: navigator.depth = 2 }
      }
      // A page takes the keyboard as it opens and is gone when it closes.
      Loader {
        active: navigator.depth >= 2
        sourceComponent: Item {
          visible: navigator.depth === 2
          enabled: visible
          width: 40; height: 40
          Component.onCompleted: forceActiveFocus()
          KeyTarget { objectName: "secondOpener"; action: () => navigator.depth = 3 }
        }
      }
      Loader {
        active: navigator.depth >= 3
        sourceComponent: Item { Component.onCompleted: forceActiveFocus() }
      }
    }
  }
  property bool otherEnabled: true
})";

class NavigatorFocusReturnTest : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    root = show(kNavigator);
    ASSERT_TRUE(root);
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    navigator = find(root, "navigator");
  }
  // Puts the keyboard on `name` and opens its page by Enter.
  void openByKeys(const char* name) {
    QQuickItem* item = find(root, name);
    item->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(item->hasActiveFocus());
    QTest::keyClick(&window, Qt::Key_Return);
    drainEvents();
  }
  // Closes the pages above `depth`, as a back control does.
  void backTo(int depth) {
    navigator->setProperty("depth", depth);
    drainEvents();
  }
  bool focused(const char* name) { return find(root, name)->hasActiveFocus(); }

  QQuickItem* root = nullptr;
  QQuickItem* navigator = nullptr;
};

TEST_F(NavigatorFocusReturnTest, EachPageClosedGivesTheKeyboardBackToTheControlThatOpenedIt) {
  openByKeys("opener");
  ASSERT_EQ(navigator->property("depth").toInt(), 2);
  EXPECT_FALSE(focused("opener"));
  openByKeys("secondOpener");
  ASSERT_EQ(navigator->property("depth").toInt(), 3);
  backTo(2);
  EXPECT_TRUE(focused("secondOpener"));
  backTo(1);
  EXPECT_TRUE(focused("opener"));
  // Down two pages at once: the page left in front takes its own opener back.
  openByKeys("opener");
  openByKeys("secondOpener");
  backTo(1);
  EXPECT_TRUE(focused("opener"));
}

TEST_F(NavigatorFocusReturnTest, APageOpenedByAClickOrWhoseOpenerIsGoneLeavesTheFocusAlone) {
  // The keyboard was on a control, but the pointer opened the page.
  find(root, "opener")->forceActiveFocus(Qt::TabFocusReason);
  QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier,
                    rectOf(find(root, "clicked")).center().toPoint());
  drainEvents();
  ASSERT_EQ(navigator->property("depth").toInt(), 2);
  backTo(1);
  EXPECT_FALSE(focused("opener"));
  // Opened by keys, but its opener takes no input any more when the page closes.
  openByKeys("lastOpener");
  root->setProperty("otherEnabled", false);
  backTo(1);
  EXPECT_FALSE(focused("lastOpener"));
  EXPECT_FALSE(focused("opener"));
}

}  // namespace
}  // namespace meridale
