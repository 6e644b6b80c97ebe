/*
 * Drives the information pages as QML in a test window, with simulated taps and mouse events. A
 * test shows a page from a QML snippet, lets frames and events run with settle, finds items by
 * object name, and checks their properties or the effect on the box, the router, TazelStorage or
 * the recorded URLs. Links end in a fake openUrl service that appends to `opened`, so no browser
 * is started. Geometry and visibility are read after settle, since layout and transitions need
 * frames to finish.
 */
#include <gtest/gtest.h>

#include <QJSValue>
#include <QTest>

#include "frame_fixture.h"
#include "info/info_context.h"
#include "settings/app_settings.h"
#include "settings/settings_context.h"
#include "tazel_storage/preferences_store.h"
#include "tazel_storage/shared_preferences_backend.h"
#include "tazel_storage/tazel_storage.h"

namespace meridale::testing {
namespace {

// Adds the application's settings and a recording URL service to the frame fixture. The base SetUp
// runs first because `settings` comes from it, and TearDown goes in the reverse order.
class InfoViews : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    AppSettings::instance()->setBox(settings);
    SettingsContext::Services services;
    // The lambda holds `this`, so TearDown has to withdraw it before the fixture is destroyed.
    // Returning true reports the link as opened.
    services.openUrl = [this](const QUrl& url) {
      opened.push_back(url);
      return true;
    };
    SettingsContext::instance()->setServices(services);
  }
  void TearDown() override {
    SettingsContext::instance()->setServices({});
    AppSettings::instance()->setBox(nullptr);
    TazelStorage::close();
    FrameFixture::TearDown();
  }
  QQuickItem* findIn(const QString& name) { return find(window.contentItem(), name); }
  // Advances the frame clock by 30 × 16 = 480 ms, handling events after each step so that work
  // queued by one frame is done before the next. Grabbing the window then forces a render, which
  // brings the layout up to date.
  void settle() {
    for (int i = 0; i < 30; ++i) {
      frames.advance(std::chrono::milliseconds(16));
      drainEvents();
    }
    window.grabWindow();
  }
  QPoint centreOf(QQuickItem* item) { return rectOf(item).center().toPoint(); }

  std::vector<QUrl> opened;
};

TEST_F(InfoViews, TheNotFoundPageIsCompactBelow720AndWideFrom720) {
  // The two widths sit on either side of the limit: 719 must still be compact and 720 already
  // wide.
  for (const auto& [width, compact] : {std::pair{719, true}, std::pair{720, false}}) {
    QQuickItem* page = show("NotFoundPage { animationsDisabled: true }", QSizeF(width, 700));
    ASSERT_TRUE(page);
    settle();
    EXPECT_EQ(page->property("compact").toBool(), compact) << width;
    EXPECT_EQ(findIn("compactLayout")->isVisible(), compact) << width;
    EXPECT_EQ(findIn("wideLayout")->isVisible(), !compact) << width;
    QQuickItem* scene = findIn(compact ? "compactScene" : "wideScene");
    ASSERT_TRUE(scene);
    // The scene's size: at most 300 compact, 430 wide (or its flex share).
    EXPECT_LE(scene->width(), compact ? 300 : 430) << width;
    // The lower bound catches a scene that has collapsed, which the upper bound alone would
    // accept.
    EXPECT_GT(scene->width(), 200) << width;
    // Both rounds use the same object names, so the first page is removed before the next is
    // shown; otherwise findIn could return an item of the old one.
    items.clear();
    drainEvents();
  }
}

TEST_F(InfoViews, WithoutAnimationsTheNotFoundPageShowsAtOnceWithTheDotAtRest) {
  QQuickItem* page = show("NotFoundPage { animationsDisabled: true }", QSizeF(800, 600));
  ASSERT_TRUE(page);
  settle();
  // An eased value of 1 is the end of the entrance, so both parts must already have arrived. The
  // width of 800 selects the wide layout, hence the wide item names below.
  EXPECT_DOUBLE_EQ(page->property("entranceEased").toDouble(), 1.0);
  EXPECT_DOUBLE_EQ(page->property("messageEased").toDouble(), 1.0);
  EXPECT_DOUBLE_EQ(findIn("wideScene")->opacity(), 1.0);
  EXPECT_DOUBLE_EQ(findIn("wideMessage")->opacity(), 1.0);
  EXPECT_DOUBLE_EQ(findIn("lostTime")->property("progress").toDouble(), 0.0);
}

TEST_F(InfoViews, AVerySmallAreaStillShowsTheWhole404) {
  QQuickItem* page = show("NotFoundPage { animationsDisabled: true }", QSizeF(120, 60));
  ASSERT_TRUE(page);
  settle();
  QQuickItem* number = findIn("number");
  ASSERT_TRUE(number);
  QQuickItem* scene = findIn("compactScene");
  EXPECT_LT(number->scale(), 1.0);
  // An item's width leaves its scale out, so the width on screen is the product: a number 200 wide
  // at scale 0.4 takes up 80. The half pixel allows for rounding.
  EXPECT_LE(number->width() * number->scale(), scene->width() + 0.5);
  // With a page only 60 high, space taken off for other parts must not push the area below zero.
  EXPECT_GE(findIn("notFoundArea")->height(), 0.0);
}

TEST_F(InfoViews, TheGoHomeButtonRunsTheCallback) {
  // The counter is declared on the page itself, so the test can read from C++ what the QML
  // callback did.
  QQuickItem* page = show(
      "NotFoundPage { animationsDisabled: true; property int homes: 0; "
      "goHome: function() { homes += 1 } }",
      QSizeF(400, 700));
  ASSERT_TRUE(page);
  settle();
  tap(findIn("homeButton"));
  EXPECT_EQ(page->property("homes").toInt(), 1);
}

TEST_F(InfoViews, ACardAndTheNameBesideItOpenTheSameLinkOnce) {
  QQuickItem* page = show("AboutPage {}", QSizeF(400, 900));
  ASSERT_TRUE(page);
  settle();
  QQuickItem* card = findIn("card_makers");
  QQuickItem* name = findIn("name_makers");
  ASSERT_TRUE(card && name);

  QTest::mouseClick(&window, Qt::LeftButton, {}, centreOf(name));
  drainEvents();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], aboutLink("makers"));

  // Hover grows the picture a little, a press more; the release opens the link once.
  QTest::mouseMove(&window, centreOf(card));
  drainEvents();
  // Both scales, 1.0625 and 1.125, are exact in binary, so they can be compared as doubles. They
  // are read straight after the events, without waiting for frames.
  EXPECT_DOUBLE_EQ(card->property("pictureScale").toDouble(), 1.0625);
  QTest::mousePress(&window, Qt::LeftButton, {}, centreOf(card));
  drainEvents();
  EXPECT_DOUBLE_EQ(card->property("pictureScale").toDouble(), 1.125);
  QTest::mouseRelease(&window, Qt::LeftButton, {}, centreOf(card));
  drainEvents();
  // One opening from the name and one from the card; the press alone must not have added another.
  EXPECT_EQ(opened.size(), 2u);

  // Dragged off the picture before the release: nothing.
  QTest::mousePress(&window, Qt::LeftButton, {}, centreOf(card));
  QTest::mouseMove(&window, centreOf(card) + QPoint(200, 0));
  QTest::mouseRelease(&window, Qt::LeftButton, {}, centreOf(card) + QPoint(200, 0));
  drainEvents();
  EXPECT_EQ(opened.size(), 2u);
}

TEST_F(InfoViews, TheContactButtonsOpenTheirChannels) {
  show("AboutPage {}", QSizeF(400, 900));
  settle();
  for (const char* name : {"email", "discord", "bluesky", "x", "privacy", "terms"}) {
    // Emptied in each round, so a size of 1 means that this very tap opened one link.
    opened.clear();
    // The two legal links have object names of their own; the others follow a pattern, such as
    // "email" giving "contact_email".
    const QString object = QString(name) == "privacy" ? "privacyLink"
                           : QString(name) == "terms" ? "termsLink"
                                                      : QStringLiteral("contact_") + name;
    QQuickItem* button = findIn(object);
    ASSERT_TRUE(button) << name;
    tap(button);
    drainEvents();
    ASSERT_EQ(opened.size(), 1u) << name;
    EXPECT_EQ(opened[0], aboutLink(name)) << name;
  }
}

TEST_F(InfoViews, TheLicencePageListsEveryComponentAndOpensItsText) {
  QQuickItem* page = show("TazelLicensePage {}", QSizeF(400, 700));
  ASSERT_TRUE(page);
  settle();
  const int count = page->property("licenses").toList().size();
  // Just a lower bound, so that the list may grow or shrink without touching this test.
  EXPECT_GT(count, 10);
  EXPECT_EQ(findIn("appName")->property("text").toString(), "Meridale");
  tap(findIn("license_0"));
  settle();
  // The text takes the place of the list within the same page, so exactly one of the two may be
  // visible.
  EXPECT_TRUE(findIn("licenseText")->isVisible());
  EXPECT_FALSE(findIn("licenseList")->isVisible());
}

TEST_F(InfoViews, FakePeopleLeavesTheCheckBoxAsItWas) {
  show("DeveloperSettingsPage {}", QSizeF(400, 800));
  settle();
  QQuickItem* tile = findIn("useFakePeople");
  ASSERT_TRUE(tile);
  tap(tile);
  drainEvents();
  EXPECT_FALSE(tile->property("checked").toBool());
  EXPECT_FALSE(settings->containsKey("use_fake_people"));

  // The counterpart on the same page: this tap does check its box and reach the store, so the
  // unchanged tile above is not merely a tap that missed.
  QQuickItem* urlBar = findIn("showUrlBar");
  tap(urlBar);
  drainEvents();
  EXPECT_TRUE(urlBar->property("checked").toBool());
  EXPECT_TRUE(settings->getBool("show_url_bar", false));
}

TEST_F(InfoViews, ClearingStorageClosesTheDialogAndThePage) {
  TazelStorage& storage =
      TazelStorage::init(std::make_shared<SharedPreferencesBackend>(PreferencesStore::inMemory()));
  storage.setString("last_uid", "u1");
  settings->put("show_url_bar", true);
  // Gives the router something to pop; otherwise canPop would be false from the start and the
  // check at the end would prove nothing.
  router->push("/home");
  ASSERT_TRUE(router->canPop());
  QQuickItem* page = show("DeveloperSettingsPage {}", QSizeF(400, 800));
  settle();
  tap(findIn("clearStorage"));
  settle();
  QObject* dialog = page->property("clearDialog").value<QObject*>();
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->property("visible").toBool());
  // Calls the page's confirm function directly instead of tapping a button in the dialog.
  QMetaObject::invokeMethod(page, "confirmClear");
  settle();
  EXPECT_FALSE(dialog->property("opened").toBool());
  EXPECT_FALSE(router->canPop());
  EXPECT_FALSE(settings->containsKey("show_url_bar"));
  EXPECT_FALSE(storage.getString("last_uid"));
}

TEST_F(InfoViews, BothLoadingButtonsShareOneFlag) {
  for (const char* pressed : {"loadingButton", "outlinedLoadingButton"}) {
    QQuickItem* page = show("ButtonsStoryboard {}", QSizeF(500, 900));
    ASSERT_TRUE(page);
    settle();
    tap(findIn(pressed));
    drainEvents();
    EXPECT_TRUE(findIn("loadingButton")->property("loading").toBool()) << pressed;
    EXPECT_TRUE(findIn("outlinedLoadingButton")->property("loading").toBool()) << pressed;
    // The kit's loading button takes no taps while it spins; the flag goes back from code.
    page->setProperty("loading", false);
    // The button must follow the page's flag back down. Had the tap assigned the button's own
    // property, the QML binding would be gone and this would still read true.
    EXPECT_FALSE(findIn("outlinedLoadingButton")->property("loading").toBool()) << pressed;
    items.clear();
    drainEvents();
  }
}

TEST_F(InfoViews, TheAsyncButtonAlternatesSuccessAndError) {
  QQuickItem* page = show("ButtonsStoryboard { asyncDelay: 1 }", QSizeF(500, 900));
  ASSERT_TRUE(page);
  settle();
  std::vector<bool> answers;
  for (int i = 0; i < 3; ++i) {
    QVariant promise;
    // An untyped QML function returns its value as a QVariant, so the return argument must have
    // that type. The promise is not examined; the outcome is read from the page's `result`.
    QMetaObject::invokeMethod(page, "asyncPress", Q_RETURN_ARG(QVariant, promise));
    // Runs the event loop for 20 ms, within which a press with asyncDelay 1 has to finish. The
    // presses share one page, so its alternation carries on from one to the next.
    QTest::qWait(20);
    answers.push_back(page->property("result").toBool());
  }
  EXPECT_EQ(answers, (std::vector<bool>{true, false, true}));
}

}  // namespace
}  // namespace meridale::testing
