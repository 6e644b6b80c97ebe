/*
 * Shows the settings pages in a test window, drives them with taps, wheel turns and keys, and
 * checks what the user sees and what reaches the box, the router or the services. The pages read
 * shared singletons, so the fixture hands these a test box and a sign-out service before each test
 * and takes them back afterwards. Sheets move on a frame clock that the tests step by hand, which
 * is why a tap is followed by settle or closeSheets before its result is checked.
 */
#include <gtest/gtest.h>

#include <QCoroFuture>
#include <QFuture>
#include <QGuiApplication>
#include <QPromise>
#include <QWheelEvent>

#include <l10n/locale_controller.h>
#include <l10n/locale_lookup.h>
#include <services/app_manager_object.h>

#include "frame_fixture.h"
#include "settings/app_settings.h"
#include "settings/settings_context.h"
#include "sheets/bottom_sheet_host.h"
#include "store_fixture.h"
#include "views/time_controls.h"

namespace meridale::testing {
namespace {

class SettingsViews : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    AppSettings::instance()->setBox(settings);
    SettingsContext::Services services;
    // Notes the kind of user, then waits on release. A sign-out therefore stays in progress until
    // TearDown finishes the promise, which lets a test look at the page in the meantime.
    services.signOut = [this](bool anonymous) -> QCoro::Task<void> {
      signOuts.push_back(anonymous);
      QFuture<void> wait = release.future();
      co_await wait;
    };
    SettingsContext::instance()->setServices(services);
    release.start();
  }
  void TearDown() override {
    // A sign-out still waiting is let go first, and the drained events carry it to its end while
    // its service and the box are still set.
    release.finish();
    drainEvents();
    SettingsContext::instance()->setServices({});
    AppSettings::instance()->setBox(nullptr);
    // The direction belongs to the whole application, so the Arabic test would otherwise leave
    // later tests mirrored.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    FrameFixture::TearDown();
  }

  // A page with the sheet host the root view keeps over the pages.
  QQuickItem* showPage(const QByteArray& page) {
    // The host comes after the page in the same Item, so it is painted above it, and a search from
    // the returned root finds the sheets as well as the page.
    QQuickItem* root = show("Item {\n" + page +
                            "\n BottomSheetHost { objectName: 'host'; anchors.fill: parent; "
                            "toolbarHeight: 32 }\n}");
    // With the fixture's frames as scheduler, the sheets move when a test advances the frames, not
    // with real time.
    if (auto* host = qobject_cast<BottomSheetHost*>(find(root, "host")))
      host->setScheduler(&frames);
    return root;
  }
  QQuickItem* findIn(const QString& name) { return find(window.contentItem(), name); }
  // Returns -1 when there is no host, so that a missing host fails a check for 0 instead of
  // passing as "no sheet".
  int sheetsShown() {
    auto* host = qobject_cast<BottomSheetHost*>(findIn("host"));
    return host ? host->count() : -1;
  }
  // Steps frames until no sheet is left (a closing sheet moves out first).
  void closeSheets() {
    // At most 200 steps of 16 ms, 3.2 seconds of frame time. A sheet that never closes ends the
    // loop and fails the check that follows, rather than hanging the test.
    for (int i = 0; i < 200 && sheetsShown() > 0; ++i) {
      frames.advance(std::chrono::milliseconds(16));
      drainEvents();
    }
  }
  // A missing item gives "?", so the comparison fails with a readable value instead of crashing on
  // null.
  static QString textOf(QQuickItem* item) { return item ? item->property("text").toString() : "?"; }
  // Jumps one second ahead, then takes 60 steps of 16 ms and handles events after each, so that
  // work started by one frame is done before the next. The grab at the end renders the window,
  // which brings the layout up to date before positions are read.
  void settle() {
    frames.advanceFrames(std::chrono::seconds(1));
    drainEvents();
    for (int i = 0; i < 60; ++i) {
      frames.advance(std::chrono::milliseconds(16));
      drainEvents();
    }
    window.grabWindow();
  }
  // Visible items of that name below `root`.
  static int countVisible(QQuickItem* root, const QString& name) {
    int count = root->objectName() == name && root->isVisible() ? 1 : 0;
    for (auto* child : root->childItems()) count += countVisible(child, name);
    return count;
  }

  // One entry for each call of the service, holding its anonymous flag; empty means that nobody
  // was signed out.
  std::vector<bool> signOuts;
  QPromise<void> release;
};

TEST_F(SettingsViews, TheLogOutButtonFollowsTheKindOfUser) {
  struct Case {
    const char* anonymous;
    const char* label;
    const char* sheetTitle;
  };
  // The same button logs a known user out but resets the app for an anonymous one, so label and
  // sheet title must change together.
  for (const Case& c :
       {Case{"false", "Log out", "Log out?"}, Case{"true", "Reset App", "Reset App?"}}) {
    QQuickItem* root = showPage(QByteArray("SettingsPage { anchors.fill: parent; anonymous: ") +
                                c.anonymous + " }");
    ASSERT_TRUE(root);
    QQuickItem* button = find(root, "logOutButton");
    ASSERT_TRUE(button);
    EXPECT_EQ(textOf(button), c.label);
    tap(button);
    settle();
    QQuickItem* sheetTitle = find(root, "confirmationTitle");
    ASSERT_TRUE(sheetTitle) << c.label;
    EXPECT_EQ(textOf(sheetTitle), c.sheetTitle);
    // Cancel signs nobody out.
    tap(find(root, "cancelButton"));
    closeSheets();
    EXPECT_EQ(sheetsShown(), 0);
    EXPECT_TRUE(signOuts.empty());
    items.clear();
  }
}

// The service hangs on release, so after the confirmation the sign-out is still running. The
// second tap must neither open a sheet nor call the service again.
TEST_F(SettingsViews, ASecondPressWhileSigningOutShowsNoSheet) {
  QQuickItem* root = showPage("SettingsPage { anchors.fill: parent; anonymous: false }");
  ASSERT_TRUE(root);
  tap(find(root, "logOutButton"));
  settle();
  EXPECT_EQ(sheetsShown(), 1);
  tap(find(root, "confirmButton"));
  closeSheets();
  ASSERT_EQ(sheetsShown(), 0);
  // One call, with the flag taken from the page's anonymous: false.
  ASSERT_EQ(signOuts, std::vector<bool>{false});
  EXPECT_TRUE(SettingsContext::instance()->signingOut());
  tap(find(root, "logOutButton"));
  settle();
  EXPECT_EQ(sheetsShown(), 0);
  EXPECT_EQ(signOuts.size(), 1u);
}

// A signed-in store for the page's preview of the user's own card.
struct SignedInStore : StoreTest {
  // StoreTest serves here as a plain object inside another test, so its SetUp is called by hand.
  // The server is seeded before init, which is to find the account there. A failed ASSERT leaves
  // just this method, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
  void start() {
    SetUp();
    auth->user = SessionUser{"u1", false};
    seedServer("u1", makeAccount("u1", {}), makeEntity("u1", "Me", {"u1"}), {});
    cloud->autoAck = true;
    ASSERT_TRUE(finish(store->init(true)));
    AppManagerObject::instance()->setStore(store);
  }
  // The shared object lets go of the store before TearDown takes the store's surroundings apart.
  void stop() {
    AppManagerObject::instance()->setStore(nullptr);
    TearDown();
  }
  // The base class demands a body before an object can be made; nothing here runs it.
  void TestBody() override {}
};

TEST_F(SettingsViews, ThePreviewsResetButtonShowsWhileItsCardIsPinnedAndBringsItBackToNow) {
  SignedInStore signedIn;
  ASSERT_NO_FATAL_FAILURE(signedIn.start());
  QQuickItem* root = showPage("AppSettingsPage { anchors.fill: parent }");
  ASSERT_TRUE(root);
  settle();
  QQuickItem* card = find(root, "previewCard");
  QQuickItem* reset = find(root, "previewReset");
  ASSERT_TRUE(card && reset);
  // The store that the card itself uses, reached through its state, so that pinning a time below
  // changes the card on the page.
  auto* store = card->property("cardState")
                    .value<QObject*>()
                    ->property("resolvedStore")
                    .value<TimeControlsStore*>();
  ASSERT_TRUE(store);
  EXPECT_FALSE(reset->property("custom").toBool());
  // The reset button sits above the card: its lower edge may not pass the card's top, with half a
  // pixel allowed for fractional layout.
  EXPECT_GE(card->mapToScene({0, 0}).y(), reset->mapToScene({0, reset->height()}).y() - 0.5);

  // A default TimePoint is a fixed moment, so the card is pinned there and no longer follows the
  // clock.
  store->setCustomDateTime(WorldMap::getLocation("Europe/Paris")->at(TimePoint{}),
                           makeEntity("u1", "Me", {"u1"}));
  settle();
  EXPECT_TRUE(reset->property("custom").toBool());
  grab().save(QStringLiteral("settings_preview_pinned.png"));  // for people to look at
  // The named item is a wrapper; the part to press is in its button property.
  tap(reset->property("button").value<QQuickItem*>());
  settle();
  EXPECT_FALSE(store->isCustom());
  // The items are cleared while the store is still set; stop takes it away afterwards.
  items.clear();
  signedIn.stop();
}

// In the default window the preview lies flush with the bottom and sides, and the page's last
// row scrolls clear of it.
TEST_F(SettingsViews, TheLastRowScrollsClearOfThePreviewCard) {
  SignedInStore signedIn;
  ASSERT_NO_FATAL_FAILURE(signedIn.start());
  QQuickItem* root = showPage("AppSettingsPage { anchors.fill: parent }");
  ASSERT_TRUE(root);
  settle();
  QQuickItem* preview = find(root, "preview");
  QQuickItem* card = find(root, "previewCard");
  QQuickItem* last = find(root, "refreshWidgets");
  ASSERT_TRUE(preview && card && last);
  // Forty turns of one notch each, -120 being one notch downwards. The timestamps run from 1000 to
  // 2560 in steps of 40, and the short wait lets the event loop work between turns.
  for (int i = 0; i < 40; ++i) {
    const QPointF at(window.width() / 2.0, 200);
    QWheelEvent wheel(at, window.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // A list takes a wheel turn only after the one before it in time.
    wheel.setTimestamp(static_cast<quint64>(1000 + 40 * i));
    QCoreApplication::sendEvent(&window, &wheel);
    QTest::qWait(20);
  }
  settle();
  // Flush: no margin at the sides or below.
  EXPECT_EQ(card->width(), window.width());
  EXPECT_EQ(card->property("cardState").value<QObject*>()->property("outerLeft").toDouble(), 0);
  EXPECT_EQ(card->mapToScene(QPointF(0, card->height())).y(), window.height());
  const double previewTop = preview->mapToScene(QPointF(0, 0)).y();
  // Scene coordinates grow downwards, so the row is clear when its lower edge is at or above the
  // preview's top.
  EXPECT_LE(last->mapToScene(QPointF(0, last->height())).y(), previewTop);
  grab().save(QStringLiteral("settings_app_scrolled.png"));  // for people to look at
  items.clear();
  signedIn.stop();
}

TEST_F(SettingsViews, SectionsDrawDividersOnlyBetweenRows) {
  QQuickItem* root = show(R"(Column {
      width: 320
      SettingsNavTileSection { objectName: "one"; SettingsNavTile { title: "A" } }
      SettingsNavTileSection {
          objectName: "three"
          heading: "GROUP"
          SettingsNavTile { title: "A"; tap: () => {} }
          SettingsNavTile { title: "B" }
          SettingsNavTile { title: "C" }
      }
  })");
  ASSERT_TRUE(root);
  // Dividers stand between rows, one fewer than the rows: none for one row, two for three. The
  // section without a heading must hide its header too.
  EXPECT_EQ(countVisible(find(root, "one"), "divider"), 0);
  EXPECT_EQ(countVisible(find(root, "three"), "divider"), 2);
  EXPECT_FALSE(find(find(root, "one"), "header")->isVisible());
  // A row without a tap gives no press feedback; the default trailing view is the chevron.
  QQuickItem* plain = find(find(root, "one"), "trailing");
  ASSERT_TRUE(plain);
  EXPECT_TRUE(plain->isVisible());
  QList<QQuickItem*> wells;
  // Tiles are told apart from other items by having both properties. All three must be found, with
  // or without a tap handler, and the first is the one that was given a handler.
  for (auto* item : find(root, "three")->findChildren<QQuickItem*>()) {
    if (item->property("tap").isValid() && item->property("title").isValid()) wells.append(item);
  }
  ASSERT_EQ(wells.size(), 3);
  EXPECT_TRUE(wells[0]->property("active").toBool());
  EXPECT_FALSE(wells[1]->property("active").toBool());
}

TEST_F(SettingsViews, TheLanguageSheetSaysWhenNothingMatches) {
  QQuickItem* root = showPage("LanguageSettingsPage { anchors.fill: parent }");
  ASSERT_TRUE(root);
  tap(find(root, "languageTile"));
  settle();
  // Searched from the window's content rather than the page, since the field belongs to the sheet.
  QQuickItem* search = findIn("searchField");
  ASSERT_TRUE(search);
  EXPECT_TRUE(findIn("languageList")->isVisible());
  EXPECT_FALSE(findIn("noResults")->isVisible());
  // Set directly on the field, without key events. Capitals and surrounding blanks must not keep
  // the search from running and finding nothing.
  search->setProperty("text", "  ZZZZ ");
  settle();
  EXPECT_FALSE(findIn("languageList")->isVisible());
  EXPECT_TRUE(findIn("noResults")->isVisible());
  EXPECT_EQ(textOf(findIn("noResults")), "No languages found.");
}

// Opened from the keyboard, the sheet takes the letters typed at once in its search; Escape
// closes it and leaves the language as it was.
TEST_F(SettingsViews, TheLanguageSheetOpensWithTheKeysInItsSearchAndEscapeChangesNothing) {
  QQuickItem* root = showPage("LanguageSettingsPage { anchors.fill: parent }");
  ASSERT_TRUE(root);
  // Key presses reach the focused item of an active window, so the test waits for activation
  // before it focuses the tile.
  window.requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  const QString language = SettingsContext::instance()->languageCode();
  QQuickItem* tile = find(root, "languageTile");
  ASSERT_TRUE(tile);
  tile->forceActiveFocus(Qt::TabFocusReason);
  QTest::keyClick(&window, Qt::Key_Return);
  settle();
  ASSERT_EQ(sheetsShown(), 1);
  // The letters are sent to the window, not to the field. They arrive in the search only if the
  // opening sheet gave it the focus.
  for (char letter : std::string("zzzz")) QTest::keyClick(&window, letter);
  EXPECT_EQ(textOf(findIn("searchField")), "zzzz");
  EXPECT_TRUE(findIn("noResults")->isVisible());
  QTest::keyClick(&window, Qt::Key_Escape);
  closeSheets();
  EXPECT_EQ(sheetsShown(), 0);
  EXPECT_EQ(SettingsContext::instance()->languageCode(), language);
}

TEST_F(SettingsViews, TheAppearanceRowOpensTheAppearancePage) {
  // The child route is named without a slash and joins its parent, which gives the
  // /settings/appearance expected at the end.
  RouteDefinition settingsRoute = frameRoute("/settings");
  settingsRoute.children.push_back(frameRoute("appearance"));
  ShellDefinition main{"main", "", {}, {frameRoute("/home"), settingsRoute}};
  router = std::make_shared<Router>(
      std::make_shared<const RouteTable>(std::vector<ShellDefinition>{main}),
      Router::Options{.initialLocation = "/settings"});
  AppRouter::instance()->setRouter(router);

  QQuickItem* root = showPage("SettingsPage { anchors.fill: parent; anonymous: false }");
  ASSERT_TRUE(root);
  QQuickItem* row = find(root, "appearanceRow");
  ASSERT_TRUE(row);
  EXPECT_EQ(textOf(find(row, "title")), "Appearance");
  EXPECT_EQ(textOf(find(row, "subtitle")), "Switch between light and dark mode.");
  const QPointF centre = rectOf(row).center();
  // The click goes to a point in the window, so a row further down would be missed and the route
  // check would fail for the wrong reason.
  ASSERT_LT(centre.y(), 700) << "the row is in view";
  QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
  settle();
  EXPECT_EQ(router->location(), "/settings/appearance");
}

TEST_F(SettingsViews, ArabicTurnsTheHubRightToLeft) {
  // The page is shown without the program's root view, so it turns on mirroring itself from the
  // application's direction.
  QQuickItem* root = showPage(
      "SettingsPage { anchors.fill: parent; anonymous: false\n"
      "  LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft\n"
      "  LayoutMirroring.childrenInherit: true }");
  ASSERT_TRUE(root);
  QQuickItem* row = find(root, "languageRow");
  ASSERT_TRUE(row);
  EXPECT_EQ(textOf(find(row, "title")), "Language");
  EXPECT_FALSE(find(row, "badge")->isVisible());
  // Reads both positions afresh at each call, because the row is laid out anew after the change of
  // direction.
  const auto trailingLeftOfTitle = [&] {
    return rectOf(find(row, "trailing")).x() < rectOf(find(row, "title")).x();
  };
  EXPECT_FALSE(trailingLeftOfTitle());

  // What the program does when the language changes.
  ASSERT_TRUE(SettingsContext::instance()->selectLanguage("ar"));
  QGuiApplication::setLayoutDirection(SettingsContext::instance()->rightToLeft() ? Qt::RightToLeft
                                                                                 : Qt::LeftToRight);
  settle();
  EXPECT_EQ(textOf(find(row, "title")), QString::fromUtf8("اللغة"));
  EXPECT_TRUE(find(row, "badge")->isVisible());
  EXPECT_TRUE(trailingLeftOfTitle());
  EXPECT_EQ(textOf(find(root, "logOutButton")),
            SettingsContext::instance()->texts().value("settingsLogOutAction").toString());
  // The check above would also pass if the Arabic texts fell back to English, so the English label
  // is ruled out separately.
  EXPECT_NE(textOf(find(root, "logOutButton")), "Log out");
}

TEST_F(SettingsViews, TheLanguageTileShowsTheNewChoiceOnceTheProgramsControllerHoldsIt) {
  // The program's controller writes the box before it holds the new choice.
  LocaleController controller(*settings);
  SettingsContext::instance()->setLocaleController(&controller);
  QQuickItem* root = showPage("LanguageSettingsPage { anchors.fill: parent }");
  ASSERT_TRUE(root);
  QQuickItem* tile = find(root, "languageTile");
  ASSERT_TRUE(tile);
  EXPECT_EQ(textOf(find(tile, "title")), "System default");
  tap(tile);
  settle();
  QQuickItem* arabic = findIn("language_ar");
  ASSERT_TRUE(arabic);
  tap(arabic);
  closeSheets();
  EXPECT_EQ(controller.preference(), LocalePreference::arabic);
  EXPECT_EQ(textOf(find(tile, "title")), QString::fromUtf8("العربية"));
  // The page's own texts are the new language's too.
  EXPECT_EQ(textOf(find(tile, "subtitle")),
            lookupAppLocalizations(AppLocale("ar")).settingsLanguageDescription());
  // The controller is local to this test, so the shared context must let go of it before it is
  // destroyed.
  SettingsContext::instance()->setLocaleController(nullptr);
  items.clear();
}

TEST_F(SettingsViews, StoredValuesBeyondTheirChoicesShowAsTheNearestChoice) {
  struct Case {
    double volume;
    int steps;
    const char* percent;
    int chosenSteps;
  };
  // Each row gives stored values and what the page must show. A volume of 5 is cut to 1 and reads
  // 100%; 90 steps lie 6 from 96 and 42 from 48, so 96 is chosen. The last row is already valid
  // and must stay as it is.
  for (const Case& c : {Case{5, 7, "100%", 24}, Case{-2, 1000, "0%", 288},
                        Case{0.35, 90, "35%", 96}, Case{0.5, 48, "50%", 48}}) {
    // Written straight to the box by key, so no setter corrects the values before the page reads
    // them.
    settings->put("slider_sound_volume", c.volume);
    settings->put("slider_steps", c.steps);
    QQuickItem* root = showPage("AppSettingsPage { anchors.fill: parent }");
    ASSERT_TRUE(root);
    settle();
    EXPECT_EQ(textOf(find(find(root, "volume"), "percent")), c.percent) << c.volume;
    QQuickItem* steps = find(root, "sliderSteps");
    ASSERT_TRUE(steps);
    EXPECT_EQ(steps->property("value").toInt(), c.chosenSteps) << c.steps;
    // The drop-down names the choice rather than showing nothing.
    EXPECT_NE(find(steps, "dropdown")->property("displayText").toString(), "") << c.steps;
    items.clear();
  }
}

TEST_F(SettingsViews, AFailedLogOutIsShownAndTheButtonWorksAgain) {
  SettingsContext::Services services;
  int calls = 0;
  services.signOut = [&calls](bool) -> QCoro::Task<void> {
    ++calls;
    throw std::runtime_error("The sign-out failed.");
    // Makes the lambda a coroutine, so the exception is kept in the task and surfaces where that
    // is awaited, not at the call.
    co_return;
  };
  SettingsContext::instance()->setServices(services);
  QQuickItem* root = showPage("SettingsPage { anchors.fill: parent; anonymous: true }");
  ASSERT_TRUE(root);
  QQuickItem* snack = find(root, "signOutError");
  ASSERT_TRUE(snack);
  EXPECT_FALSE(snack->isVisible());
  tap(find(root, "logOutButton"));
  settle();
  tap(find(root, "confirmButton"));
  closeSheets();
  drainEvents();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(snack->isVisible());
  // The user sees a general text, not the exception's own message.
  EXPECT_EQ(snack->property("text").toString(), "An unknown error occurred.");
  EXPECT_FALSE(SettingsContext::instance()->signingOut());
  items.clear();
}

}  // namespace
}  // namespace meridale::testing
