/*
 * Drives the entity views in a window with real mouse, key and drag events and checks what they
 * report or show. Each test loads a snippet of QML, finds the parts it needs by object name, sends
 * input to the window and then reads signals, properties or accessibility data. Views announce a
 * change by signal, and a test writes the new value back into the view where the next step depends
 * on it.
 */
#include <gtest/gtest.h>
#include <QAccessible>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <box_store/box_store.h>
#include <l10n/locale_lookup.h>
#include <services/qml_values.h>
#include <settings/app_settings.h>
#include <test_support/event_loop.h>
#include <utils/app_number_format.h>

#include "qml_testing/qml_window.h"
#include "store_fixture.h"

namespace meridale {
namespace {

using testing::descendants;

// GoogleTest builds a new fixture for each test, so no test sees a view or focus left in the
// window by another.
class EntityViewsTest : public ::testing::Test {
 protected:
  QQuickItem* load(const QByteArray& qml) { return ui.load(qml); }
  // Mouse events go to the window, so the item's centre is first mapped to the scene: an item of
  // 40 by 20 at scene position 100,50 is pressed at 120,60. The item must not be null, and its
  // centre must lie inside the window. Pending events run before the return, so callers can check
  // the result directly.
  void click(QQuickItem* item) {
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&ui.window, Qt::LeftButton, {}, centre.toPoint());
    testing::drainEvents();
  }

  testing::QmlWindow ui{QSize(420, 700)};
};

TEST_F(EntityViewsTest, SelectorsReportTheTappedKeyAndNoneForTheSelectedOne) {
  QQuickItem* icons = load("EntityIconSelector { width: 400 }");
  ASSERT_TRUE(icons);
  QSignalSpy changed(icons, SIGNAL(changed(QString)));
  QStringList order;
  // Collects the keys in the order of the item tree, cutting the five characters of the prefix:
  // "icon_work" gives "work". The comparison below therefore fails when an icon is added, removed
  // or moved.
  for (QQuickItem* item : descendants(icons))
    if (item->objectName().startsWith("icon_")) order << item->objectName().mid(5);
  EXPECT_EQ(order, (QStringList{"face1", "face2", "face3", "face4", "face5", "face6", "holiday",
                                "birthday", "anniversary", "work", "school", "travel", "shopping",
                                "sports"}));
  click(testing::findItem(icons, "icon_work"));
  // The test selects the key itself, so the second tap lands on the selected icon and must report
  // an empty key.
  icons->setProperty("selectedKey", "work");
  click(testing::findItem(icons, "icon_work"));
  ASSERT_EQ(changed.size(), 2);
  EXPECT_EQ(changed[0][0].toString(), "work");
  EXPECT_EQ(changed[1][0].toString(), "");

  // A selected key of "nope" must neither change the number of colours offered nor hinder a tap on
  // one.
  QQuickItem* colors = load("EntityColorSelector { width: 400; y: 200; selectedKey: \"nope\" }");
  QSignalSpy colorChanged(colors, SIGNAL(changed(QString)));
  int count = 0;
  for (QQuickItem* item : descendants(colors))
    if (item->objectName().startsWith("color_")) ++count;
  EXPECT_EQ(count, 11);
  click(testing::findItem(colors, "color_tomato"));
  ASSERT_EQ(colorChanged.size(), 1);
  EXPECT_EQ(colorChanged[0][0].toString(), "tomato");
}

// A submit adds the typed tag and a tap on a chip removes its tag. The test never writes the
// reported list back, so the section still holds only "trip" when its chip is tapped, and the
// second report is empty rather than "work-trip".
TEST_F(EntityViewsTest, TagsSectionTogglesBySubmitAndByChip) {
  QQuickItem* section = load("TagsSection { width: 400; tags: [\"trip\"] }");
  ASSERT_TRUE(section);
  QSignalSpy edited(section, SIGNAL(tagsEdited(QVariant)));
  ASSERT_NE(testing::findItem(section, "chip_trip"), nullptr);
  EXPECT_FALSE(testing::findItem(section, "addTagButton")->property("active").toBool());

  auto* field = section->property("field").value<QQuickItem*>();
  // Keys are sent to the window and reach the item with focus, so the field must take it before
  // any typing. The field turns "Work Trip" into "work-trip" while it is typed, ahead of the
  // submit.
  field->forceActiveFocus();
  for (const char c : std::string("Work Trip")) QTest::keyClick(&ui.window, c);
  EXPECT_EQ(field->property("text").toString(), "work-trip");
  EXPECT_TRUE(testing::findItem(section, "addTagButton")->property("active").toBool());
  QTest::keyClick(&ui.window, Qt::Key_Return);
  ASSERT_EQ(edited.size(), 1);
  EXPECT_EQ(edited[0][0].toStringList(), (QStringList{"trip", "work-trip"}));
  EXPECT_EQ(field->property("text").toString(), "");

  click(testing::findItem(section, "chip_trip"));
  ASSERT_EQ(edited.size(), 2);
  EXPECT_EQ(edited[1][0].toStringList(), QStringList{});
}

// The counter under the field counts in the digits of the section's language as the user types,
// and in Latin digits where the user turned native digits off.
TEST_F(EntityViewsTest, TagCounterCountsInTheDigitsOfTheLanguage) {
  // The application settings keep a pointer to a box owned by this local store, so they must let
  // go of it before the test returns.
  auto boxes = BoxStore::inMemory();
  Box& settings = boxes->openBox("settings");
  AppSettings::instance()->setBox(&settings);
  struct Case {
    const char* language;
    bool nativeDigits;
    QString afterOne, afterThree;
  };
  for (const Case& c : {Case{"en", true, "1/30", "3/30"},
                        Case{"ar", true, QString::fromUtf8("١/٣٠"), QString::fromUtf8("٣/٣٠")},
                        Case{"ar", false, "1/30", "3/30"},
                        Case{"hi", true, QString::fromUtf8("१/३०"), QString::fromUtf8("३/३०")}}) {
    SCOPED_TRACE(std::string(c.language) + (c.nativeDigits ? " native" : " latin"));
    // The previous section goes first, so each case loads its view with the setting and language
    // already in place.
    ui.clear();
    settings.put(AppNumberFormat::kUseNativeDigitsKey, c.nativeDigits);
    ui.scope.setLocale(AppLocale(c.language));
    QQuickItem* section = load("TagsSection { width: 400 }");
    ASSERT_TRUE(section);
    QQuickItem* counter = testing::findItem(section, "tagCounter");
    ASSERT_TRUE(counter);
    auto* field = section->property("field").value<QQuickItem*>();
    field->forceActiveFocus();
    QTest::keyClick(&ui.window, 'w');
    EXPECT_EQ(counter->property("text").toString(), c.afterOne);
    QTest::keyClick(&ui.window, 'o');
    QTest::keyClick(&ui.window, 'r');
    EXPECT_EQ(counter->property("text").toString(), c.afterThree);
  }
  // A change of language while the section is shown is followed at once.
  settings.put(AppNumberFormat::kUseNativeDigitsKey, true);
  // The section of the last case is still loaded with three letters in its field. Moving from
  // English to Arabic must turn 3/30 into Arabic digits with no further key and no event loop run
  // in between.
  ui.scope.setLocale(AppLocale("en"));
  QQuickItem* counter = testing::findItem(ui.window.contentItem(), "tagCounter");
  ASSERT_TRUE(counter);
  ui.scope.setLocale(AppLocale("ar"));
  EXPECT_EQ(counter->property("text").toString(), QString::fromUtf8("٣/٣٠"));
  ui.clear();
  AppSettings::instance()->setBox(nullptr);
}

TEST_F(EntityViewsTest, AChipThatStaysKeepsItsViewAndDoesNotFadeInAgain) {
  QQuickItem* section = load("TagsSection { width: 400; tags: [\"trip\"] }");
  ASSERT_TRUE(section);
  QSignalSpy edited(section, SIGNAL(tagsEdited(QVariant)));
  // Waits for the first chip's own entrance to finish; otherwise a fade still running could be
  // mistaken for a second one.
  ASSERT_TRUE(testing::waitUntil([&] {
    QQuickItem* chip = testing::findItem(section, "chip_trip");
    return chip && chip->opacity() == 1;
  }));
  // The guarded pointer becomes null if the chip is destroyed, so a rebuilt chip is noticed
  // without touching a dead item.
  QPointer<QQuickItem> trip = testing::findItem(section, "chip_trip");

  auto* field = section->property("field").value<QQuickItem*>();
  field->forceActiveFocus();
  for (const char c : std::string("work")) QTest::keyClick(&ui.window, c);
  QTest::keyClick(&ui.window, Qt::Key_Return);
  ASSERT_EQ(edited.size(), 1);
  // The page takes the reported selection, as the add and edit pages do.
  section->setProperty("tags", edited[0][0]);
  testing::drainEvents();
  QQuickItem* work = testing::findItem(section, "chip_work");
  ASSERT_NE(work, nullptr);
  // The new chip makes its entrance; the one that stayed is the same view, fully shown.
  EXPECT_LT(work->opacity(), 1);
  ASSERT_FALSE(trip.isNull());
  EXPECT_EQ(testing::findItem(section, "chip_trip"), trip.data());
  EXPECT_EQ(trip->opacity(), 1);
}

TEST_F(EntityViewsTest, NameOptionsNameTheirSourcesInTheLanguageOfTheView) {
  const QVariant alice = qmlFromJson(testing::makeEntity("e1", "Alice", {"u1"}).toJson());
  struct Case {
    const char* locale;
    const char* colors;
  };
  for (const Case& c :
       {Case{"en", "lightColors"}, Case{"en", "darkColors"}, Case{"ar", "lightColors"}}) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.colors);
    ui.clear();
    ui.scope.setLocale(AppLocale(c.locale));
    // Both places marked %1 take the same palette name, so the background and the sheet always
    // match.
    QQuickItem* sheet = ui.load(QStringLiteral("Rectangle { width: 420; height: 300; color: "
                                               "Theme.%1.surface; NameOptionsBottomSheet { "
                                               "anchors.fill: parent; colors: Theme.%1 } }")
                                    .arg(QLatin1String(c.colors))
                                    .toUtf8());
    ASSERT_TRUE(sheet);
    // The loaded root is the coloured rectangle; the sheet under test is its first child.
    QQuickItem* options = sheet->childItems().front();
    options->setProperty("entity", alice);
    testing::drainEvents();
    QQuickItem* custom = testing::findItem(sheet, "name_custom");
    ASSERT_TRUE(custom);
    QStringList texts;
    for (QQuickItem* item : descendants(custom)) texts << item->property("text").toString();
    EXPECT_TRUE(texts.contains(lookupAppLocalizations(AppLocale(c.locale)).commonCustom()))
        << texts.join(" | ").toStdString();
    // A picture of each in the build folder, for people to look at.
    ui.window.grabWindow().save(
        QStringLiteral("name_options_%1_%2.png").arg(c.locale).arg(c.colors));
  }
}

TEST_F(EntityViewsTest, AvatarIsANamedFocusStopThatKeysOpen) {
  QQuickItem* avatar =
      load("EntityPictureAvatar { x: 20; y: 20; formState: EditEntityPageState {} }");
  ASSERT_TRUE(avatar);
  QSignalSpy asked(avatar, SIGNAL(photoOptionsRequested()));
  EXPECT_TRUE(avatar->activeFocusOnTab());
  // Focus is given as if by the Tab key, the case in which the ring must show.
  avatar->forceActiveFocus(Qt::TabFocusReason);
  QQuickItem* ring = testing::findItem(avatar, "focusRing");
  ASSERT_TRUE(ring);
  EXPECT_TRUE(ring->isVisible());
  QAccessibleInterface* access = QAccessible::queryAccessibleInterface(avatar);
  ASSERT_TRUE(access);
  EXPECT_EQ(access->role(), QAccessible::Button);
  EXPECT_EQ(access->text(QAccessible::Name), "Picture");
  QTest::keyClick(&ui.window, Qt::Key_Return);
  QTest::keyClick(&ui.window, Qt::Key_Space);
  EXPECT_EQ(asked.size(), 2);
  QTest::keyClick(&ui.window, Qt::Key_F10, Qt::ShiftModifier);
  testing::drainEvents();
  QObject* menu = avatar->findChild<QObject*>(QStringLiteral("pictureMenu"));
  ASSERT_TRUE(menu);
  // Either property is enough, since a menu may be visible while its opening transition still
  // runs.
  const bool menuOpen = menu->property("opened").toBool() || menu->property("visible").toBool();
  EXPECT_TRUE(menuOpen) << "Shift+F10 did not open the picture's menu";
}

TEST_F(EntityViewsTest, AvatarHighlightsOnlyForOneDroppablePicture) {
  QQuickItem* avatar =
      load("EntityPictureAvatar { x: 20; y: 20; formState: EditEntityPageState {} }");
  ASSERT_TRUE(avatar);
  QQuickItem* overlay = testing::findItem(avatar, "dragOverlay");
  // A point inside the avatar in window coordinates: 24,24 becomes 44,44 when the avatar's parent
  // sits at the window's origin.
  const QPoint at = avatar->mapToScene(QPointF(24, 24)).toPoint();
  struct Case {
    const char* name;
    QList<QUrl> urls;
    QString text;
    bool highlighted;
  };
  const Case cases[] = {
      {"one picture", {QUrl::fromLocalFile("/tmp/a.png")}, {}, true},
      {"two pictures",
       {QUrl::fromLocalFile("/tmp/a.png"), QUrl::fromLocalFile("/tmp/b.png")},
       {},
       false},
      {"text only", {}, "hello", false},
  };
  for (const Case& c : cases) {
    QMimeData data;
    // Each kind of data is set only when the case has it, so the text case carries no URL list at
    // all.
    if (!c.urls.isEmpty()) data.setUrls(c.urls);
    if (!c.text.isEmpty()) data.setText(c.text);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&ui.window, &enter);
    testing::drainEvents();
    EXPECT_EQ(overlay->isVisible(), c.highlighted) << c.name;
    // Leaving ends the drag, so the next case starts with the overlay hidden.
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(&ui.window, &leave);
    testing::drainEvents();
    EXPECT_FALSE(overlay->isVisible()) << c.name;
  }
}

}  // namespace
}  // namespace meridale
