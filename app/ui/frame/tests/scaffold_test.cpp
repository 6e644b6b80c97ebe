/*
 * Checks page layout, app bar, back button and window title by building small QML snippets and
 * reading back geometry, properties, the router's location and the titles sent to the fake window
 * chrome. Each test gets its window, settings store and router from the fixture, and the router
 * starts at "/settings". Title announcements are queued, so a test must have a SystemTitleHandler
 * on show before the announcement and drain the events before it reads the label. Loops over cases
 * clear the shown items between rounds.
 */
#include <QSignalSpy>

#include "frame_fixture.h"
#include "themes/theme_object.h"

namespace meridale {
namespace {

using testing::drainEvents;
using testing::FrameFixture;

class ScaffoldTest : public FrameFixture {};

TEST_F(ScaffoldTest, WideWindowsCentreThePageInTheDefaultWidth) {
  struct Case {
    qreal windowWidth;
    bool constrain;
    qreal pageX;
    qreal pageWidth;
  };
  // Up to 600 the page takes the whole width; one pixel more and it drops to 360, centred. At 601
  // the margin is (601 - 360) / 2 = 120.5, expected as the whole pixel 121; at 900 it is exactly
  // 270. With the constraint off, even 900 is filled.
  for (const Case& c : {Case{600, true, 0, 600}, Case{601, true, 121, 360},
                        Case{900, true, 270, 360}, Case{900, false, 0, 900}}) {
    SCOPED_TRACE(c.windowWidth);
    QQuickItem* scaffold = show(QByteArray("CustomScaffold { constrainBodyWidth: ") +
                                    (c.constrain ? "true" : "false") + " }",
                                {c.windowWidth, 700});
    const QRectF page = rectOf(find(scaffold, "bodyArea"));
    EXPECT_DOUBLE_EQ(page.x(), c.pageX);
    EXPECT_DOUBLE_EQ(page.width(), c.pageWidth);
    items.clear();
  }
}

TEST_F(ScaffoldTest, TheTitleStripIsOnePixelLessThanTheDragBandAndTheBodyStartsUnderTheBar) {
  struct Case {
    int toolbar;
    QByteArray options;
    qreal strip;
    qreal bodyTop;
  };
  // The strip is toolbar height + 8 - 1, so 32 gives 39 and 0 gives 7. An app bar adds 40 for its
  // row and 1 for the divider: 39 + 40 + 1 = 80, or 79 with the divider hidden. A collapsed bar
  // loses its row but keeps the divider, hence 40.
  for (const Case& c : {Case{32, "", 39, 39}, Case{0, "", 7, 7},
                        Case{32, "appBar: AdaptiveAppBar { title: 'Settings' }", 39, 80},
                        Case{32, "appBar: AdaptiveAppBar {}\nhideAppBarDivider: true", 39, 79},
                        Case{32, "appBar: AdaptiveAppBar { collapsed: true }", 39, 40}}) {
    SCOPED_TRACE(c.options.toStdString());
    FrameContext::instance()->setWindowToolbarHeight(c.toolbar);
    QQuickItem* scaffold = show("CustomScaffold { " + c.options + " }");
    EXPECT_DOUBLE_EQ(find(scaffold, "titleStrip")->height(), c.strip);
    EXPECT_DOUBLE_EQ(rectOf(find(scaffold, "bodyArea")).y(), c.bodyTop);
    items.clear();
  }
}

// The two settings objects each count the changes they react to in `revision`, so the counts tell
// which keys reach the scaffold and which reach only the bar.
TEST_F(ScaffoldTest, OnlyTheUrlBarAndTrayKeysRebuildAScaffoldWhileTheAppBarFollowsEveryKey) {
  QQuickItem* scaffold = show("CustomScaffold { appBar: AdaptiveAppBar { title: 'A' } }");
  QObject* own = scaffold->findChild<QObject*>("scaffoldSettings");
  QObject* bar = scaffold->findChild<QObject*>("appBarSettings");
  ASSERT_TRUE(own && bar);
  // Neither key concerns the scaffold, so its count stays at 0 while the bar's goes up once for
  // each write.
  settings->put("window_x", 12.0);
  settings->put("window_width", 400.0);
  EXPECT_EQ(own->property("revision").toInt(), 0);
  EXPECT_EQ(bar->property("revision").toInt(), 2);
  EXPECT_FALSE(find(scaffold, "urlBar")->property("active").toBool());

  settings->put("show_url_bar", true);
  EXPECT_EQ(own->property("revision").toInt(), 1);
  EXPECT_TRUE(find(scaffold, "urlBar")->property("active").toBool());
  // Strip 39, bar row 40 and divider 1 as without the URL bar, then 38 more for the URL bar
  // itself.
  EXPECT_DOUBLE_EQ(rectOf(find(scaffold, "bodySlot")).y(), 39 + 40 + 1 + 38);
  settings->put("show_in_system_tray", true);
  EXPECT_EQ(own->property("revision").toInt(), 2);
}

TEST_F(ScaffoldTest, TheUrlBarFollowsTheRouteAndGoesOnlyToWhatWasTyped) {
  // Set before the scaffold is shown, so that the loader already has its item when the test asks
  // for it.
  settings->put("show_url_bar", true);
  QQuickItem* scaffold = show("CustomScaffold {}");
  auto* loader = find(scaffold, "urlBar");
  auto* bar = loader->property("item").value<QQuickItem*>();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->property("text").toString(), "/settings");
  // The bar shows the path alone, without the query, while the router's location keeps both.
  router->go("/home?tab=2");
  EXPECT_EQ(bar->property("text").toString(), "/home");

  auto* field = bar->property("field").value<QQuickItem*>();
  field->forceActiveFocus();
  // Return on an empty field must not navigate. The query still being there proves it: going to
  // the "/home" shown before would have dropped "?tab=2".
  field->setProperty("text", "");
  QTest::keyClick(&window, Qt::Key_Return);
  EXPECT_EQ(router->location(), "/home?tab=2");
  field->setProperty("text", "/changelogs");
  QTest::keyClick(&window, Qt::Key_Return);
  EXPECT_EQ(router->location(), "/changelogs");
  // A typed address replaces the page instead of stacking on it, so there is still one page.
  EXPECT_EQ(router->pages().size(), 1u);
}

TEST_F(ScaffoldTest, TappingEmptyBodySpaceTakesTheFocusFromATextField) {
  QQuickItem* scaffold =
      show("CustomScaffold { TextInput { objectName: 'input'; width: 100; height: 20 } }");
  QQuickItem* input = find(scaffold, "input");
  input->forceActiveFocus();
  ASSERT_TRUE(input->hasActiveFocus());
  // The point lies to the right of the 100 by 20 field and far below it, so the click lands on the
  // body and not on the input.
  QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(200, 400));
  EXPECT_FALSE(input->hasActiveFocus());
}

class AppBarTest : public FrameFixture {};

TEST_F(AppBarTest, SlotsShareTheWidthOneTwoOneWithATitleAndHalvesWithout) {
  struct Case {
    QByteArray bar;
    qreal actionsX;
    bool title;
  };
  // With a title, 400 is split 100, 200, 100, so the actions begin at 300. Without one the two
  // side slots get 200 each and the actions begin at 200.
  for (const Case& c :
       {Case{"AdaptiveAppBar { title: 'Settings'; automaticallyImplyLeading: false }", 300, true},
        Case{"AdaptiveAppBar { automaticallyImplyLeading: false }", 200, false}}) {
    SCOPED_TRACE(c.bar.toStdString());
    QQuickItem* bar = show(c.bar, {400, 40});
    const QRectF leading = rectOf(find(bar, "leadingSlot"));
    EXPECT_DOUBLE_EQ(leading.width(), c.title ? 100 : 200);
    EXPECT_DOUBLE_EQ(rectOf(find(bar, "actionsSlot")).x(), c.actionsX);
    QQuickItem* title = find(bar, "appBarTitle");
    EXPECT_EQ(title->isVisible(), c.title);
    if (c.title) {
      EXPECT_EQ(rectOf(title), QRectF(100, 0, 200, 40));
    }
    items.clear();
  }
}

TEST_F(AppBarTest, ReservesTheDragBandAboveItsRowAndCollapsesToNothing) {
  QQuickItem* bar = show("AdaptiveAppBar { collapsed: true }", {360, 40});
  // The preferred height still counts toolbar 32, the 8 below it and the row of 40, even though
  // the bar is collapsed; only the implicit height falls to 0.
  EXPECT_DOUBLE_EQ(bar->property("preferredHeight").toDouble(), 32 + 8 + 40);
  EXPECT_DOUBLE_EQ(bar->property("implicitHeight").toDouble(), 0);
}

TEST_F(AppBarTest, TheAutomaticBackShowsOnlyWhenThePageCanBeDismissed) {
  QQuickItem* bar = show("AdaptiveAppBar { title: 'Settings' }", {360, 40});
  EXPECT_EQ(find(bar, "automaticBack"), nullptr);
  router->push("/changelogs");
  // Looked up again after the push: the bar already on show has to gain the button when the router
  // becomes able to pop.
  QQuickItem* back = find(bar, "automaticBack");
  ASSERT_TRUE(back);
  QMetaObject::invokeMethod(back, "simulateTap");
  EXPECT_EQ(router->location(), "/settings");
}

TEST_F(AppBarTest, BackPopsElseGoesToItsTargetElseHomeAnnouncingTheTitle) {
  QQuickItem* handler = show("SystemTitleHandler {}", {10, 10});
  drainEvents();
  // Shows a fresh button for each call and drains afterwards, since a title announced by the tap
  // arrives only once the events have run.
  const auto tapBack = [&](const QByteArray& options) {
    QQuickItem* back = show("TazelBackButton { " + options + " }", {40, 40});
    QMetaObject::invokeMethod(back, "simulateTap");
    drainEvents();
  };
  router->push("/changelogs");
  chrome.sent.clear();
  // With a page to pop, the target is ignored and no title is sent; the clear above keeps earlier
  // titles out of that check.
  tapBack("popTarget: ({routeName: '/home', title: 'Home'})");
  EXPECT_EQ(router->location(), "/settings");
  EXPECT_TRUE(chrome.sent.empty());

  // Only the root page is left, so the target is used. It must replace that page: had it been
  // pushed, the next tap would pop back to "/settings" instead of going home.
  tapBack("popTarget: ({routeName: '/changelogs', title: 'Changelogs'})");
  EXPECT_EQ(router->location(), "/changelogs");
  EXPECT_EQ(handler->property("label").toString(), "Meridale | Changelogs");

  tapBack("");
  EXPECT_EQ(router->location(), "/home");
  EXPECT_EQ(handler->property("label").toString(), "Meridale | Home");
}

class SystemTitleTest : public FrameFixture {};

TEST_F(SystemTitleTest, TheLabelFollowsTheLastAnnouncedTitle) {
  show("SystemTitleHandler {}", {10, 10});
  ASSERT_FALSE(chrome.sent.empty());
  EXPECT_EQ(chrome.sent.back().label, "Meridale");
  // An empty title and no title differ: the first keeps the separator after the name, the second
  // leaves the bare name.
  for (const auto& [title, label] :
       std::vector<std::pair<std::optional<QString>, QString>>{{QString("Home"), "Meridale | Home"},
                                                               {QString(""), "Meridale | "},
                                                               {std::nullopt, "Meridale"}}) {
    const std::size_t before = chrome.sent.size();
    setSystemTitle(title);
    // The count must not move before the drain, which shows that the call only queues the title.
    EXPECT_EQ(chrome.sent.size(), before) << "delivered before the current task ended";
    drainEvents();
    EXPECT_EQ(chrome.sent.back().label, label);
  }
}

TEST_F(SystemTitleTest, ATitleSentBeforeTheHandlerIsLostAndAThemeSwitchSendsAgain) {
  setSystemTitle(QString("Early"));
  show("SystemTitleHandler {}", {10, 10});
  drainEvents();
  EXPECT_EQ(chrome.sent.back().label, "Meridale");

  ThemeObject* theme = ThemeObject::of(&engine);
  const bool dark = theme->dark();
  const std::size_t before = chrome.sent.size();
  theme->setDark(!dark);
  // No drain here: unlike a title, a theme change is sent at once, and exactly once. The colour is
  // compared with the palette read after the switch.
  ASSERT_EQ(chrome.sent.size(), before + 1);
  EXPECT_EQ(chrome.sent.back().color, theme->colors().onSurface.rgba());
  theme->setDark(dark);
}

TEST_F(SystemTitleTest, AScaffoldAnnouncesItsTitleOnceWhenInserted) {
  QQuickItem* handler = show("SystemTitleHandler {}", {10, 10});
  QQuickItem* scaffold = show("CustomScaffold { systemTitle: 'Settings' }");
  drainEvents();
  EXPECT_EQ(handler->property("label").toString(), "Meridale | Settings");
  // The title is read on insertion, so a later change of the property alone leaves the label as it
  // was.
  scaffold->setProperty("systemTitle", "Other");
  drainEvents();
  EXPECT_EQ(handler->property("label").toString(), "Meridale | Settings");
  // A scaffold without a title also announces, and so resets the label to the bare name.
  show("CustomScaffold {}");
  drainEvents();
  EXPECT_EQ(handler->property("label").toString(), "Meridale");
}

// A language chosen while a page is shown: its scaffold announces its title again, in the new
// language; a hidden page's scaffold stays quiet.
TEST_F(SystemTitleTest, AScaffoldShownAnnouncesItsTitleAgainInANewLanguage) {
  QQuickItem* handler = show("SystemTitleHandler {}", {10, 10});
  QQuickItem* hidden = show("CustomScaffold { systemTitle: FrameContext.texts.homeSystemTitle }");
  // The added " 2" tells this page's title from the hidden page's, which is otherwise the same
  // text. Shown last, it also has the last word before the language changes.
  QQuickItem* scaffold =
      show("CustomScaffold { systemTitle: FrameContext.texts.homeSystemTitle + ' 2' }");
  drainEvents();
  EXPECT_EQ(handler->property("label").toString(), "Meridale | Home 2");
  hidden->setVisible(false);
  settings->put("locale_preference", std::string("ar"));
  drainEvents();
  // The Arabic catalogue's own text for the home title.
  EXPECT_EQ(handler->property("label").toString(), QString::fromUtf8("Meridale | الرئيسية 2"));
  // Now both pages are hidden, so the switch to Hindi must leave the Arabic label standing.
  scaffold->setVisible(false);
  settings->put("locale_preference", std::string("hi"));
  drainEvents();
  EXPECT_EQ(handler->property("label").toString(), QString::fromUtf8("Meridale | الرئيسية 2"))
      << "a hidden page took the title";
  settings->remove("locale_preference");
}

}  // namespace
}  // namespace meridale
