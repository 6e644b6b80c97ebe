#include <gtest/gtest.h>
#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include <core/location/country_model.h>
#include <core/location/timezone_model.h>
#include <tazel_logger/tazel_logger.h>
#include <tazel_logger_testing/log_recorder.h>
#include <test_support/event_loop.h>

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
    auto* list = view->property("resultsView").value<QQuickItem*>();
    testing::drainEvents();
    QMetaObject::invokeMethod(list, "forceLayout");
    QList<QQuickItem*> out;
    auto* content = list->property("contentItem").value<QQuickItem*>();
    for (QQuickItem* child : content->childItems())
      if (child->isVisible() && child->height() > 0 && child->property("rowKind").isValid())
        out.push_back(child);
    std::ranges::sort(out, [](auto* a, auto* b) { return a->y() < b->y(); });
    return out;
  }
  void click(QQuickItem* item) {
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&ui.window, Qt::LeftButton, {}, centre.toPoint());
  }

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
  EXPECT_DOUBLE_EQ(zoneBox->property("factor").toDouble(), 3.0 / country->zoneCount());
  EXPECT_EQ(toggle->property("label").toString(), "See More");
  click(toggle);
  EXPECT_TRUE(country->expanded());
  EXPECT_EQ(toggle->property("label").toString(), "See Less");
}

TEST_F(SearchViewTest, SelectorFieldChecksOpensAndReportsTheChoice) {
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

  loader->setProperty("active", false);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  testing::drainEvents();
  EXPECT_TRUE(overlay.isNull());
}

}  // namespace
}  // namespace meridale
