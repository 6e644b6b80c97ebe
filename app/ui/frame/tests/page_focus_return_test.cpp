#include <QQuickItem>

#include "frame_fixture.h"

namespace meridale {
namespace {

using testing::drainEvents;
using testing::FrameFixture;

// A navigator three pages deep at most, as the root view's navigators look from outside: a
// covered page is hidden and takes no input, the page in front has the focus.
constexpr char kPages[] = R"(Item {
  id: root
  PageFocusReturn { pages: pages }
  Item {
    id: pages
    anchors.fill: parent
    Item {
      id: navigator
      objectName: "navigator"
      anchors.fill: parent
      property int depth: 1
      property Item currentPage: null
      property bool busy: false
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

class PageFocusReturnTest : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    root = show(kPages);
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

TEST_F(PageFocusReturnTest, EachPageClosedGivesTheKeyboardBackToTheControlThatOpenedIt) {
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

TEST_F(PageFocusReturnTest, APageOpenedByAClickOrWhoseOpenerIsGoneLeavesTheFocusAlone) {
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
