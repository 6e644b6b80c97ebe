/*
 * Drives two share sheets and an entity card's context menu in a shown QQuickWindow and checks
 * what reaches the clipboard, the system share and the statistics. The fixture replaces the outer
 * edges with a recording share, a statistic sink, an in-memory box and hand-driven timers, so a
 * picture is rendered only once a test lets time pass. A test presses a button by calling its
 * action, calls finishRender() when a picture is due, and then reads the recorder, the statistics
 * or the clipboard. The share, the sink, the render options and the renderer are set through
 * static setters and outlast a fixture, so TearDown has to put them back.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <box_store/box.h>
#include <box_store/box_store.h>
#include <services/timer_source.h>

#include <chrono>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/time/world_map.h"
#include "entity_card_state.h"
#include "passport_state.h"
#include "passport_utils_object.h"
#include "qml_module/app_qml_module.h"
#include "qml_testing/qml_window.h"
#include "qml_testing/test_view_scope.h"
#include "share/share_texts.h"
#include "share/share_view_services.h"
#include "share/system_share.h"
#include "views/time_controls.h"

namespace meridale {
namespace {

using namespace std::chrono_literals;

// What the system share was handed.
class RecordingShare final : public SystemShare {
 public:
  QCoro::Task<bool> share(ShareRequest request) override {
    // A QCoro task starts running in the call itself, so the request is recorded before the caller
    // awaits anything.
    requests.push_back(std::move(request));
    // The tests expect a "share" statistic although this result is false, so the posting must not
    // hinge on it.
    co_return false;
  }
  std::vector<ShareRequest> requests;
};

// SetUp puts the imports in front of this text. The card is declared after the group sheet and
// overlaps it from x 440, so among siblings it lies in front and takes the mouse there. The ids
// and tags return in the expected subjects, file names and statistics, so a change here has to be
// made in the tests too.
const char* kScene = R"(
Item {
  id: root
  width: 900; height: 800
  property var rita: ({id: "rita1", owner: "u", roles: {u: "owner"}, name: "Rita",
                       userLocation: {type: "geoname", geoname_id: 1, name: "Lisbon", country_code: "PT",
                                      timezone: "Europe/Lisbon", latitude: 38.72, longitude: -9.14}})
  property var aiko: ({id: "aiko1", owner: "u", roles: {u: "owner"}, name: "Aiko",
                       userLocation: {type: "timezone", timezone: "Asia/Tokyo"}})
  property int viewed: 0
  property alias handler: handler
  property alias card: card
  property alias host: host
  function handleIntent(kind, payload) { return handler.handle(kind, payload) }
  ShareIntentHandler { id: handler }
  EffectiveTimeControlsProvider {
    id: provider
    objectName: "provider"
    anchors.fill: parent
    ShareEntitySheet { objectName: "entitySheet"; width: 420; height: 760; entity: root.rita; store: provider.store }
    ShareBulkEntityTagSheet { objectName: "groupSheet"; x: 440; width: 420; height: 760; entities: [root.aiko]; tags: ["work", "family"] }
    EntityCard { id: card; objectName: "card"; x: 440; y: 0; width: 400; entity: root.rita; enableContextMenu: true
                 viewDetails: function() { root.viewed++ } }
  }
  BottomSheetHost { id: host; anchors.fill: parent }
})";

class ShareSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useAppQmlModule(engine);
    settings = &boxes->openBox("settings");
    // Starts from services that do nothing and fills in only the two this scene needs: the
    // settings box and the viewer's place.
    TimeViewServices views = testing::inertTimeViewServices();
    views.settings = settings;
    views.userLocation = [this] { return berlin; };
    testing::testViewScope().provide(std::move(views));
    // The signed-in user is in Berlin and has tagged only aiko1, with "work". The group sheet's
    // own two tags come from the scene instead.
    testing::testViewScope().provide(
        ShareViewServices{.user = [] { return std::optional<Entity>(me()); },
                          .account =
                              [] {
                                Account::Fields fields;
                                fields.id = "u";
                                fields.tags.set("aiko1", {"work"});
                                return std::optional<Account>(Account(std::move(fields)));
                              }});
    // Appends in the order of posting, which lets a test with two actions check them by index.
    EntityPassportUtilsObject::setStatisticSink(
        [this](const ShareStatistic& statistic) { statistics.push_back(statistic); });
    // The wait of 1000 ms runs on the manual timers, so it ends only when finishRender() advances
    // them by the same amount. Raise one number and the other must follow.
    EntityPassportUtilsObject::setRenderOptions({.timers = timers, .settle = 1000ms});
    SystemShare::setCurrent(recorder);

    QQmlComponent component(&engine);
    // The two import lines shift the positions in QML error messages by two against the text of
    // kScene.
    component.setData(QByteArray("import QtQuick\nimport Meridale\n") + kScene,
                      QUrl(QStringLiteral("s.qml")));
    root = qobject_cast<QQuickItem*>(testing::createUnder(component, &scope));
    // A fatal failure here makes gtest skip the test body but still run TearDown, which then
    // deletes a null root, a harmless no-op.
    ASSERT_NE(root, nullptr) << component.errorString().toStdString();
    window.resize(900, 800);
    // This gives the scene a visual parent only. Ownership does not pass to the window, hence the
    // delete in TearDown.
    root->setParentItem(window.contentItem());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The clipboard belongs to the whole application. Text left by an earlier test would break the
    // one that expects it to stay empty after a failed render.
    QGuiApplication::clipboard()->clear();
  }
  // The scene goes first, while the services and the share it may still use are in place; the
  // shared hooks are reset after it.
  void TearDown() override {
    delete root;
    SystemShare::setCurrent(nullptr);
    EntityPassportUtilsObject::setStatisticSink({});
    EntityPassportUtilsObject::setRenderOptions({});
    // Only one test installs a renderer of its own, but resetting it each time keeps the tests
    // independent of their order.
    EntityPassportUtilsObject::setRenderer({});
    testing::restoreInertViewServices();
  }

  static Entity me() {
    return Entity::fromJson(
        Json{{"id", "me"},
             {"owner", "u"},
             {"roles", {{"u", "owner"}}},
             {"name", "Me"},
             {"userLocation", {{"type", "timezone"}, {"timezone", "Europe/Berlin"}}}});
  }
  QQuickItem* find(const char* name) { return root->findChild<QQuickItem*>(name); }
  // Both sheets hold buttons of the same names, such as shareAsImage, so the search starts below
  // one sheet. The sheet itself must exist; a missing inner item gives null.
  QQuickItem* in(const char* sheet, const char* name) {
    return find(sheet)->findChild<QQuickItem*>(name);
  }
  // Calls the button's JavaScript action directly instead of clicking, so it works for the group
  // sheet although the card covers part of it. A null button fails the test but returns only from
  // this method; the caller runs on.
  void press(QQuickItem* button) {
    ASSERT_NE(button, nullptr);
    QVariant action = button->property("action");
    // Within one thread this runs at once, so the action has been called before the events it
    // queued are processed.
    QMetaObject::invokeMethod(button, [action] { action.value<QJSValue>().call(); });
    QCoreApplication::processEvents();
  }
  // Asks the engine for its own singleton, the instance QML uses, so a signal spy hears the
  // actions the sheets start.
  EntityPassportUtilsObject* utils() {
    return engine.singletonInstance<EntityPassportUtilsObject*>(
        qmlTypeId("Meridale", 1, 0, "EntityPassportUtils"));
  }
  // Lets the settle wait pass and the render finish.
  void finishRender() {
    // The spy has to exist before time moves, since the action may end inside advance().
    QSignalSpy ended(utils(), &EntityPassportUtilsObject::actionEnded);
    timers->advance(1000ms);
    // Waiting after the signal has already come would wait for a second one and lose the full five
    // seconds.
    if (ended.isEmpty()) ended.wait(5000);
    ASSERT_FALSE(ended.isEmpty());
  }

  // The views' language; outlives them.
  testing::EnglishScope scope;
  QQmlEngine engine;
  QQuickWindow window;
  QQuickItem* root = nullptr;
  std::unique_ptr<BoxStore> boxes = BoxStore::inMemory();
  // Borrowed from boxes, which owns it.
  Box* settings = nullptr;
  std::shared_ptr<const TimeZoneLocation> berlin = WorldMap::getLocation("Europe/Berlin");
  // Shared with the render options; time moves here only through advance().
  std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
  std::shared_ptr<RecordingShare> recorder = std::make_shared<RecordingShare>();
  std::vector<ShareStatistic> statistics;
};

TEST_F(ShareSheetTest, CopyAsTextPutsTheMessageOnTheClipboardAndSaysSo) {
  press(in("entitySheet", "copyAsText"));
  const QString text = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(text.startsWith("Rita")) << text.toStdString();
  EXPECT_TRUE(text.contains("https://")) << text.toStdString();
  EXPECT_TRUE(in("entitySheet", "copiedSnackBar")->isVisible());
  ASSERT_EQ(statistics.size(), 1u);
  // The three parts are the kind of content, the id of what was shared and the method.
  EXPECT_EQ(statistics[0], (ShareStatistic{"entity_text", "rita1", "copy"}));
}

TEST_F(ShareSheetTest, ShareAsImageHandsTextSubjectAndOnePngFile) {
  press(in("entitySheet", "shareAsImage"));
  EXPECT_TRUE(statistics.empty());  // not before the picture is done
  // A fatal failure inside a helper ends only the helper; this macro ends the test as well, before
  // it reads a request that never came.
  ASSERT_NO_FATAL_FAILURE(finishRender());
  ASSERT_EQ(recorder->requests.size(), 1u);
  const ShareRequest& request = recorder->requests[0];
  EXPECT_TRUE(request.text.startsWith("Rita"));
  EXPECT_EQ(request.subject, "Rita's current time from Meridale:");
  EXPECT_TRUE(request.fileName.startsWith("meridale_rita1_")) << request.fileName.toStdString();
  // Windows does not allow a colon in a file name, so nothing after the id may bring one in, such
  // as a time written 12:30.
  EXPECT_FALSE(request.fileName.contains(':'));
  const QImage picture = QImage::fromData(request.png, "PNG");
  ASSERT_FALSE(picture.isNull());
  EXPECT_GE(picture.width(), 460);
  ASSERT_EQ(statistics.size(), 1u);
  EXPECT_EQ(statistics[0], (ShareStatistic{"entity_card_image", "rita1", "share"}));
  // Naming a file in this variable keeps the picture for a look by eye; unset, it changes nothing.
  const QString shot = qEnvironmentVariable("MERIDALE_PASSPORT_PNG");
  if (!shot.isEmpty()) picture.save(shot);
}

TEST_F(ShareSheetTest, GroupPictureShareHasTheGroupsSubjectNoTextAndBothTagsInItsName) {
  press(in("groupSheet", "shareAsImage"));
  ASSERT_NO_FATAL_FAILURE(finishRender());
  ASSERT_EQ(recorder->requests.size(), 1u);
  const ShareRequest& request = recorder->requests[0];
  EXPECT_TRUE(request.text.isEmpty());
  // The same two tags are joined in three ways: "#work, #family" in the subject, "work_family" in
  // the file name and "work,family" in the statistic.
  EXPECT_EQ(request.subject, "#work, #family on Meridale:");
  EXPECT_TRUE(request.fileName.startsWith("meridale_work_family_"))
      << request.fileName.toStdString();
  EXPECT_FALSE(QImage::fromData(request.png, "PNG").isNull());
  ASSERT_EQ(statistics.size(), 1u);
  EXPECT_EQ(statistics[0], (ShareStatistic{"bulk_tag_card_image", "work,family", "share"}));
  const QString shot = qEnvironmentVariable("MERIDALE_GROUP_PASSPORT_PNG");
  if (!shot.isEmpty()) QImage::fromData(request.png, "PNG").save(shot);
}

TEST_F(ShareSheetTest, CopiedGroupTextAndPictureShowTheirDialogs) {
  press(in("groupSheet", "copyAsText"));
  QQuickItem* dialogText = in("groupSheet", "copiedText");
  ASSERT_NE(dialogText, nullptr);
  // Compares the dialog with the clipboard rather than with a fixed text, so the wording may
  // change as long as both agree.
  EXPECT_EQ(dialogText->property("text").toString(), QGuiApplication::clipboard()->text());
  EXPECT_TRUE(QGuiApplication::clipboard()->text().contains("Aiko"));

  // The second action in one test, so its statistic is expected at index 1, after that of the
  // text.
  press(in("groupSheet", "copyAsImage"));
  ASSERT_NO_FATAL_FAILURE(finishRender());
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_FALSE(QImage::fromData(data->data("image/png"), "PNG").isNull());
  ASSERT_EQ(statistics.size(), 2u);
  EXPECT_EQ(statistics[0], (ShareStatistic{"bulk_tag_entity_text", "work,family", "copy"}));
  EXPECT_EQ(statistics[1], (ShareStatistic{"bulk_tag_card_image", "work,family", "copy"}));
}

TEST_F(ShareSheetTest, AFailedRenderShowsTheErrorAndPostsNothing) {
  // Stands for a render that yields no picture. It ignores the options and with them the settle
  // wait, so this test neither advances the timers nor uses finishRender().
  EntityPassportUtilsObject::setRenderer(
      [](QQmlComponent*, QVariantMap,
         WidgetRenderOptions) -> QCoro::Task<std::optional<RenderedImage>> {
        co_return std::nullopt;
      });
  // Set up before the press, because this renderer never suspends and the action may end during
  // the press.
  QSignalSpy ended(utils(), &EntityPassportUtilsObject::actionEnded);
  press(in("entitySheet", "copyAsImage"));
  if (ended.isEmpty()) ended.wait(2000);
  // value() gives an empty default when no signal came, so the check then fails instead of reading
  // out of range.
  EXPECT_EQ(ended.value(0).value(0).toString(), "failed");
  EXPECT_TRUE(statistics.empty());
  EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
  // Looked up as a plain QObject, since in() finds items only and a dialog need not be one.
  auto* dialog = find("entitySheet")->findChild<QObject*>("shareDialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->property("visible").toBool());
  EXPECT_EQ(dialog->property("kind").toString(), "error");
}

TEST_F(ShareSheetTest, ClosingTheSheetWhileRenderingStillCopies) {
  press(in("entitySheet", "copyAsImage"));
  // The timers have not moved yet, so the sheet goes while the action is still in its settle wait.
  // The copy and its statistic may therefore depend on nothing the sheet owns.
  delete find("entitySheet");
  ASSERT_NO_FATAL_FAILURE(finishRender());
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->hasFormat("image/png"));
  ASSERT_EQ(statistics.size(), 1u);
  EXPECT_EQ(statistics[0].method, "copy");
}

TEST_F(ShareSheetTest, TheCardMenuSharesThroughTheRootAndViewsDetailsAfterTheFrame) {
  QQuickItem* card = find("card");
  auto* hook = card->findChild<QQuickItem*>("contextMenuHook");
  ASSERT_NE(hook, nullptr);
  QQuickItem* menu = hook->property("item").value<QQuickItem*>();
  ASSERT_NE(menu, nullptr);
  // The click is sent to the window, so the point inside the card is first turned into scene
  // coordinates.
  const QPoint at = card->mapToScene(QPointF(100, 40)).toPoint();
  QTest::mouseClick(&window, Qt::RightButton, {}, at);
  QObject* popup = menu->property("popup").value<QObject*>();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->property("visible").toBool());

  QMetaObject::invokeMethod(menu, "viewDetails");
  EXPECT_EQ(root->property("viewed").toInt(), 0);  // not at once
  QCoreApplication::processEvents();
  EXPECT_EQ(root->property("viewed").toInt(), 1);

  QMetaObject::invokeMethod(menu, "share");
  QObject* handler = root->property("handler").value<QObject*>();
  // In this scene only the root's handleIntent() calls the handler, so a route found here shows
  // which way the request went.
  auto* route = handler->property("lastRoute").value<QObject*>();
  ASSERT_NE(route, nullptr);
}

// Right to left (the card's part of the window mirrored, the pop-up layer not), the menu reads
// from the right: the preview at the right of the entries, each entry's text at its right, and
// the menu opening leftwards from the click.
TEST_F(ShareSheetTest, TheCardMenuFollowsTheCardsReadingDirection) {
  for (const bool mirrored : {false, true}) {
    // An attached property such as LayoutMirroring cannot be set by name from C++, so an
    // expression in the root's context does it. The comma joins both assignments, and
    // childrenInherit carries the mirroring down to the card.
    QQmlExpression mirror(qmlContext(root), root,
                          mirrored ? QStringLiteral("LayoutMirroring.childrenInherit = true, "
                                                    "LayoutMirroring.enabled = true")
                                   : QStringLiteral("LayoutMirroring.enabled = false"));
    mirror.evaluate();
    ASSERT_FALSE(mirror.hasError()) << mirror.error().toString().toStdString();
    QQuickItem* card = find("card");
    QQuickItem* menu =
        card->findChild<QQuickItem*>("contextMenuHook")->property("item").value<QQuickItem*>();
    ASSERT_NE(menu, nullptr);
    auto* popup = menu->property("popup").value<QObject*>();
    // The card starts at x 440, so the click falls at 440 + 300 = 740 of 900 px, which leaves
    // ample room for a menu that opens leftwards.
    const QPoint at = card->mapToScene(QPointF(300, 40)).toPoint();
    QTest::mouseClick(&window, Qt::RightButton, {}, at);
    // "visible" turns true when the opening starts; "opened" waits for the end of its transition,
    // when the boxes measured below stand still.
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->property("opened").toBool(); }));
    QQuickItem* entries = testing::findItem(window.contentItem(), "contextMenuEntries");
    QQuickItem* preview = testing::findItem(window.contentItem(), "contextMenuPreview");
    ASSERT_TRUE(entries && preview) << mirrored;
    // All boxes are taken in scene coordinates, as the items have different parents and could not
    // be compared otherwise.
    const QRectF entriesBox = entries->mapRectToScene(QRectF(QPointF(), entries->size()));
    QQuickItem* previewItem = preview->parentItem();
    const QRectF previewBox = previewItem->mapRectToScene(QRectF(QPointF(), previewItem->size()));
    // Wide enough for the two side by side.
    EXPECT_NEAR(entriesBox.top(), previewBox.top(), 0.5) << mirrored;
    // One check for both passes: the preview must lie right of the entries when mirrored and must
    // not when plain.
    EXPECT_EQ(previewBox.left() > entriesBox.right(), mirrored);
    if (mirrored) {
      EXPECT_NEAR(previewBox.right(), at.x(), 1) << "the menu does not open leftwards";
    }
    QQuickItem* row = testing::findItem(entries, "contextEntry_View details");
    ASSERT_NE(row, nullptr);
    QQuickItem* text = nullptr;
    // The text is matched by class name because QQuickText is a private Qt class. Only the row's
    // direct children are looked at.
    for (QQuickItem* child : row->childItems())
      if (child->inherits("QQuickText")) text = child;
    ASSERT_NE(text, nullptr);
    const QRectF textBox = text->mapRectToScene(QRectF(QPointF(), text->size()));
    const QRectF rowBox = row->mapRectToScene(QRectF(QPointF(), row->size()));
    if (mirrored) {
      EXPECT_NEAR(textBox.right(), rowBox.right() - 16, 0.5);
    } else {
      EXPECT_NEAR(textBox.left(), rowBox.left() + 16, 0.5);
    }
    QMetaObject::invokeMethod(popup, "close");
    // Both passes share one popup, so it has to be gone before the next right click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popup->property("visible").toBool(); }));
  }
}

}  // namespace
}  // namespace meridale
