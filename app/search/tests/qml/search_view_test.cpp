/*
 * Loads the search view and the selector field as QML into a window, drives them with clicks or
 * through their state object, and reads back items, signals and rendered pixels. The tests that
 * type a query first set the place search to null and then call textEdited() on the state, so the
 * rows come from the program's own data and can be read at once through rows(). The last two tests
 * set the hour of the tiles' skies by hand and check the texts over them, one by comparing pixels
 * and the other by reading colours.
 */
#include <gtest/gtest.h>
#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <core/location/country_model.h>
#include <core/location/timezone_model.h>
#include <tazel_logger/tazel_logger.h>
#include <tazel_logger_testing/log_recorder.h>
#include <test_support/contrast.h>
#include <test_support/event_loop.h>
#include <themes/theme_object.h>

#include "qml_testing/qml_window.h"
#include "search/location_search_view_state.h"
#include "support/search_fakes.h"

namespace meridale {
namespace {

using testing::descendants;

class SearchViewTest : public ::testing::Test {
 protected:
  void SetUp() override { log = testing::LogRecorder::install(); }
  void TearDown() override { TazelLogger::resetForTesting(); }

  QQuickItem* load(const QByteArray& qml) { return ui.load(qml); }
  static LocationSearchViewState* stateOf(QQuickItem* view) {
    return view->property("searchState").value<LocationSearchViewState*>();
  }
  // The rows the list shows, top to bottom.
  static QList<QQuickItem*> rows(QQuickItem* view) {
    // A list view creates and places its rows lazily. The drained events bring the model up to
    // date, and forceLayout then makes the rows exist before they are read.
    auto* list = view->property("resultsView").value<QQuickItem*>();
    testing::drainEvents();
    QMetaObject::invokeMethod(list, "forceLayout");
    QList<QQuickItem*> out;
    auto* content = list->property("contentItem").value<QQuickItem*>();
    // The content item may also hold children that are not rows, and hidden or empty ones.
    // childItems() follows no visual order, hence the sort by y.
    for (QQuickItem* child : content->childItems())
      if (child->isVisible() && child->height() > 0 && child->property("rowKind").isValid())
        out.push_back(child);
    std::ranges::sort(out, [](auto* a, auto* b) { return a->y() < b->y(); });
    return out;
  }
  // Sends the click through the window at the item's centre, so the item must lie inside the
  // window and nothing may cover that point.
  void click(QQuickItem* item) {
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&ui.window, Qt::LeftButton, {}, centre.toPoint());
  }

  // Every text over a tile's sky, read from the rendered pixels (below), mirrored when `rtl`.
  void checkEveryTextOverTheSkies(bool rtl);

  std::shared_ptr<testing::LogRecorder> log;
  testing::QmlWindow ui{QSize(400, 700)};
};

TEST_F(SearchViewTest, PromptThenTilesAndATapReportsTheLocation) {
  QQuickItem* view = load("LocationSearchView { width: 400; height: 700 }");
  ASSERT_TRUE(view);
  LocationSearchViewState* state = stateOf(view);
  ASSERT_NE(state, nullptr);
  state->setPlaceSearch(nullptr);
  ASSERT_EQ(rows(view).size(), 1);
  // The prompt fills the list.
  EXPECT_GT(rows(view).front()->height(), 500);

  // The signal is declared in QML and QQuickItem has no member for it, so the spy has to find it
  // by name.
  QSignalSpy selected(view, SIGNAL(locationSelected(QVariant)));
  state->textEdited("europe/berl");
  const auto shown = rows(view);
  ASSERT_EQ(shown.size(), 1);
  // A tile of a zone: its sky makes it at least a few lines tall.
  EXPECT_GT(shown.front()->height(), 40);
  click(shown.front());
  ASSERT_EQ(selected.size(), 1);
  const auto chosen = selected[0][0].value<LocationValue>();
  EXPECT_EQ(chosen.searchText(), "Europe/Berlin");
}

TEST_F(SearchViewTest, BackReportsTheOpeningLocation) {
  QQuickItem* view =
      load("LocationSearchView { width: 400; height: 700; initialSearchText: \"Europe/Paris\" }");
  ASSERT_TRUE(view);
  QSignalSpy selected(view, SIGNAL(locationSelected(QVariant)));
  QQuickItem* back = nullptr;
  for (QQuickItem* item : descendants(view)) {
    if (item->property("icon").toString() == "arrow_back") back = item;
  }
  ASSERT_NE(back, nullptr);
  click(back);
  ASSERT_EQ(selected.size(), 1);
  EXPECT_FALSE(selected[0][0].value<LocationValue>().valid());
  // The field starts with the opening text.
  EXPECT_EQ(view->property("searchField").value<QObject*>()->property("text").toString(),
            "Europe/Paris");
}

TEST_F(SearchViewTest, LongCountryListsStartCollapsedAndOpenOnTheToggle) {
  QQuickItem* view = load("LocationSearchView { width: 400; height: 2000 }");
  ASSERT_TRUE(view);
  // The view's height alone isn't enough: the click on the toggle goes through the window, so the
  // window has to be tall enough to hold the whole tile.
  ui.window.resize(400, 2000);
  LocationSearchViewState* state = stateOf(view);
  state->setPlaceSearch(nullptr);
  state->textEdited("united states");
  LocationResult* country = nullptr;
  for (const auto& row : state->rowsModel()->rows())
    if (row.result && row.result->kind() == "country" && row.result->zoneCount() > 3)
      country = row.result;
  ASSERT_NE(country, nullptr);
  QQuickItem* tile = nullptr;
  testing::drainEvents();
  for (QQuickItem* item : descendants(view))
    if (item->property("result").value<QObject*>() == country && item->property("single").isValid())
      tile = item;
  ASSERT_NE(tile, nullptr);
  QQuickItem* toggle = nullptr;
  QQuickItem* zoneBox = nullptr;
  for (QQuickItem* item : descendants(tile)) {
    if (item->property("factor").isValid()) zoneBox = item;
    if (item->objectName() == "countryToggle") toggle = item;
  }
  ASSERT_NE(zoneBox, nullptr);
  ASSERT_NE(toggle, nullptr);
  EXPECT_TRUE(toggle->isVisible());
  // Folded, the box shows three rows' worth of its height: with six zones the factor would be 0.5.
  EXPECT_DOUBLE_EQ(zoneBox->property("factor").toDouble(), 3.0 / country->zoneCount());
  EXPECT_EQ(toggle->property("label").toString(), "See More");
  click(toggle);
  EXPECT_TRUE(country->expanded());
  EXPECT_EQ(toggle->property("label").toString(), "See Less");
}

TEST_F(SearchViewTest, SelectorFieldChecksOpensAndReportsTheChoice) {
  // The aliases let the test reach both fields from the root, since ids are not visible from C++.
  QQuickItem* root = load(R"(Item {
    width: 400; height: 700
    property alias empty: empty
    property alias chosen: chosen
    LocationSelectorField { id: empty; width: 300 }
    LocationSelectorField { id: chosen; y: 100; width: 300; initialSearchText: "Europe/Oslo" }
  })");
  ASSERT_TRUE(root);
  auto* empty = root->property("empty").value<QQuickItem*>();
  auto* chosen = root->property("chosen").value<QQuickItem*>();
  QVariant fails;
  // A QML function without a declared return type gives its value as a QVariant, so the return
  // argument must have that type or the call fails.
  QMetaObject::invokeMethod(empty, "validate", Q_RETURN_ARG(QVariant, fails));
  EXPECT_FALSE(fails.toBool());
  EXPECT_EQ(empty->property("errorText").toString(), "Please select a location");
  QVariant passes;
  QMetaObject::invokeMethod(chosen, "validate", Q_RETURN_ARG(QVariant, passes));
  EXPECT_TRUE(passes.toBool());
  EXPECT_EQ(chosen->property("text").toString(), "Europe/Oslo");

  // A click grows the search over the window; going back reports no location and closes it.
  QSignalSpy reported(chosen, SIGNAL(locationChosen(QVariant)));
  click(chosen);
  testing::drainEvents();
  ASSERT_TRUE(chosen->property("searchOpen").toBool());
  auto* overlay = chosen->property("overlay").value<QQuickItem*>();
  ASSERT_NE(overlay, nullptr);
  auto* search = overlay->findChild<QQuickItem*>("locationSearchView");
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(stateOf(search)->startText(), "Europe/Oslo");
  stateOf(search)->goBack();
  ASSERT_EQ(reported.size(), 1);
  EXPECT_FALSE(reported[0][0].value<LocationValue>().valid());

  // Disabled, it ignores clicks.
  empty->setEnabled(false);
  click(empty);
  testing::drainEvents();
  EXPECT_FALSE(empty->property("searchOpen").toBool());
}

TEST_F(SearchViewTest, AFieldThatGoesTakesItsOpenSearchAlong) {
  QQuickItem* root = load(R"(Item {
    width: 400; height: 700
    property alias loader: loader
    Loader { id: loader; sourceComponent: LocationSelectorField { width: 300 } }
  })");
  ASSERT_TRUE(root);
  auto* loader = root->property("loader").value<QQuickItem*>();
  auto* field = loader->property("item").value<QQuickItem*>();
  ASSERT_TRUE(field);
  click(field);
  testing::drainEvents();
  QPointer<QQuickItem> overlay = field->property("overlay").value<QQuickItem*>();
  ASSERT_TRUE(overlay);

  // Turning the loader off deletes the field only later, through a deferred delete. Ordinary event
  // processing may leave such deletes waiting, so they are sent explicitly; the QPointer then
  // turns null if the overlay went too.
  loader->setProperty("active", false);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  testing::drainEvents();
  EXPECT_TRUE(overlay.isNull());
}

// Every text, clock, chip and icon of the tiles over their skies at every phase of the day, in
// both themes: each one's ink (its opacity laid over what lies behind it) against every pixel
// rendered under it with the texts hidden (the scrims under them shown). Text needs 4.5 : 1,
// icons 3 : 1. The tiles of a zone, an offset, a daylight-time group, a country of one zone and
// the rows of a country of several; in English and in Arabic, mirrored as under the program's
// root.
TEST_F(SearchViewTest, EveryTextOverATileSkyReadsAtEveryPhaseInBothThemes) {
  ui.window.resize(400, 1600);
  for (const bool rtl : {false, true}) {
    // The old view goes before the locale changes, so each pass loads its view under the right
    // language.
    ui.clear();
    ui.scope.setLocale(AppLocale(rtl ? "ar" : "en"));
    checkEveryTextOverTheSkies(rtl);
    // A failed ASSERT in the helper returns only from the helper, so the loop has to stop itself.
    if (HasFatalFailure()) return;
  }
  ui.scope.setLocale(AppLocale("en"));
}

void SearchViewTest::checkEveryTextOverTheSkies(bool rtl) {
  QQuickItem* view = load(rtl ? "LocationSearchView { width: 400; height: 1600\n"
                                "  LayoutMirroring.enabled: true\n"
                                "  LayoutMirroring.childrenInherit: true }"
                              : "LocationSearchView { width: 400; height: 1600 }");
  ASSERT_TRUE(view);
  LocationSearchViewState* state = stateOf(view);
  state->setPlaceSearch(nullptr);
  // The pointer rests below the tiles: no button's tip shows over them.
  QTest::mouseMove(&ui.window, QPoint(200, 1590));
  ThemeObject* theme = ThemeObject::of(&ui.engine);
  ASSERT_NE(theme, nullptr);
  struct Shown {
    QQuickItem* item;
    QRect box;
    QColor ink;
    bool icon;
  };
  int checked = 0;
  for (const char* typed : {"africa/khartoum", "utc+5:45", "pst", "sudan", "ecuador"}) {
    state->textEdited(typed);
    // Gathered once for each query and reused for both themes and every hour, so the rows must not
    // be rebuilt inside those loops.
    QList<QQuickItem*> all;
    for (QQuickItem* row : rows(view)) all += descendants(row);
    std::vector<QQuickItem*> skies;
    for (QQuickItem* item : all)
      if (item->inherits("meridale::SkyItem") && item->isVisible()) skies.push_back(item);
    ASSERT_FALSE(skies.empty()) << typed;
    for (bool dark : {true, false}) {
      theme->setDark(dark);
      // 32 hours from 0.25 to 23.5. The values are quarters, which a double holds exactly, so the
      // == on the remainder below is reliable and picks 0.25, 6.25, 12.25 and 18.25 for the
      // screenshots.
      for (double hour = 0.25; hour < 24; hour += 0.75) {
        // The frame grabbed next lets the tiles settle on this hour before boxes and colours are
        // read from them.
        for (QQuickItem* sky : skies) sky->setProperty("hour", hour);
        (void)ui.window.grabWindow();
        // What is written over a sky: texts, the clocks' lines, the chips' icons.
        std::vector<Shown> shown;
        for (QQuickItem* item : all) {
          const bool text =
              item->inherits("QQuickText") || item->inherits("meridale::ShadowedTextItem");
          if (!text || !item->isVisible() || item->property("text").toString().isEmpty()) continue;
          const QRectF box = item->mapRectToScene(item->boundingRect());
          // A text counts as over a sky when its centre lies in one; the rest of the row's texts
          // stand on other ground and are left out.
          bool overSky = false;
          for (QQuickItem* sky : skies)
            overSky = overSky || sky->mapRectToScene(sky->boundingRect()).contains(box.center());
          if (!overSky) continue;
          // Icons are drawn as text too; a parent with a "drawn" property tells them apart, and
          // they get the lower limit.
          const bool icon = item->parentItem() && item->parentItem()->property("drawn").isValid();
          // Rounded outwards to whole pixels, then cut to the window so that pixel() isn't asked
          // for a point outside the image.
          shown.push_back({item, box.toAlignedRect().intersected(QRect({}, ui.window.size())),
                           item->property("color").value<QColor>(), icon});
        }
        ASSERT_FALSE(shown.empty()) << typed;
        // Opacity rather than visibility: an invisible item could make the layout close up, and
        // the pixels under the texts would no longer be the right ones.
        for (const Shown& s : shown) s.item->setOpacity(0);
        const QImage behind = ui.window.grabWindow().convertToFormat(QImage::Format_RGB32);
        for (const Shown& s : shown) s.item->setOpacity(1);
        if (std::fmod(hour, 6) == 0.25)
          testing::saveScreenshot(ui.window, QStringLiteral("search-tiles-%1-%2-%3-%4h.png")
                                                 .arg(rtl ? "ar" : "en")
                                                 .arg(QString::fromLatin1(typed).replace('/', '-'))
                                                 .arg(dark ? "dark" : "light")
                                                 .arg(hour));
        for (const Shown& s : shown) {
          // 21 is the highest contrast ratio there is, black on white, so the first pixel below it
          // takes over.
          double worst = 21;
          QPoint at;
          QRgb worstUnder = 0;
          const double a = s.ink.alphaF();
          for (int y = s.box.top(); y <= s.box.bottom(); ++y) {
            for (int x = s.box.left(); x <= s.box.right(); ++x) {
              const QRgb under = behind.pixel(x, y);
              // The colour the eye gets: each channel of the ink weighted by its alpha, the rest
              // from the pixel behind. White at 0.85 over black gives round(255 * 0.85) = 217.
              const QRgb ink = qRgb(qRound(s.ink.red() * a + qRed(under) * (1 - a)),
                                    qRound(s.ink.green() * a + qGreen(under) * (1 - a)),
                                    qRound(s.ink.blue() * a + qBlue(under) * (1 - a)));
              const double contrast = testing::wcagContrast(ink, under);
              if (contrast >= worst) continue;
              worst = contrast;
              at = {x, y};
              worstUnder = under;
            }
          }
          ++checked;
          EXPECT_GE(worst, s.icon ? 3.0 : 4.5)
              << (rtl ? "ar, " : "en, ") << typed << ", " << (dark ? "dark" : "light") << " theme, "
              << hour << " h, \"" << s.item->property("text").toString().toStdString() << "\" in "
              << s.ink.name(QColor::HexArgb).toStdString() << " at " << at.x() << "," << at.y()
              << " over " << QColor(worstUnder).name().toStdString();
        }
      }
    }
  }
  EXPECT_GT(checked, 0);
  theme->setDark(true);
}

// Over a night sky the tiles keep their white texts; the line under the title stays fainter
// where it reads so.
TEST_F(SearchViewTest, TilesKeepTheirWhiteTextsOverANightSky) {
  QQuickItem* view = load("LocationSearchView { width: 400; height: 700 }");
  ASSERT_TRUE(view);
  LocationSearchViewState* state = stateOf(view);
  state->setPlaceSearch(nullptr);
  state->textEdited("africa/khartoum");
  const auto shown = rows(view);
  ASSERT_FALSE(shown.empty());
  ThemeObject* theme = ThemeObject::of(&ui.engine);
  int fainter = 0;
  for (bool dark : {true, false}) {
    theme->setDark(dark);
    for (double hour : {0.5, 2.0, 3.5, 4.5, 20.5, 21.5, 22.5}) {
      for (QQuickItem* item : descendants(shown.front()))
        if (item->inherits("meridale::SkyItem")) item->setProperty("hour", hour);
      testing::drainEvents();
      std::vector<QColor> inks;
      // Depends on descendants() giving the title's text before the zone's line; icons are skipped
      // as above, so they can't shift the two.
      for (QQuickItem* item : descendants(shown.front()))
        if (item->inherits("QQuickText") && item->isVisible() &&
            !item->property("text").toString().isEmpty() &&
            !(item->parentItem() && item->parentItem()->property("drawn").isValid()))
          inks.push_back(item->property("color").value<QColor>());
      ASSERT_GE(inks.size(), 2u);
      // The title, then the zone's line under it.
      EXPECT_EQ(inks[0], QColor(Qt::white)) << dark << " " << hour;
      // rgb() leaves out the alpha, so a fainter white passes here, while the title is compared
      // with its alpha and must be opaque.
      EXPECT_EQ(inks[1].rgb(), QColor(Qt::white).rgb()) << dark << " " << hour;
      // Adds one for each hour at which the line has an alpha of about 0.85. A colour stores its
      // alpha in steps, hence the tolerance.
      fainter += std::abs(inks[1].alphaF() - 0.85) < 0.01;
    }
  }
  // The line may be opaque at some hours to stay readable, so the test asks for the fainter one at
  // least once, not every time.
  EXPECT_GT(fainter, 0);
  theme->setDark(true);
}

}  // namespace
}  // namespace meridale
