// Finding a place by what a user knows of it (an offset with minutes, an old zone name) on the
// add page, its results in the digits the user chose, and an edit that keeps what the user typed.
#include <QQuickItem>
#include <QTest>

#include <algorithm>
#include <string>

#include "journey.h"

namespace meridale::journeys {
namespace {

class SearchJourney : public Journey {
 protected:
  // The result shown first in the open location search, once `title` is among the results.
  QString firstResultTitle() const {
    std::vector<QQuickItem*> tiles = resultTiles();
    std::ranges::sort(
        tiles, [this](QQuickItem* a, QQuickItem* b) { return centreOf(a).y() < centreOf(b).y(); });
    if (tiles.empty()) return {};
    QObject* result = tiles.front()->property("result").value<QObject*>();
    return result ? result->property("title").toString() : QString();
  }

  // From home: the add page, `query` in its search, the tile `title` (which must come first),
  // Next, the name, Save, and back home. Gives the stored entity.
  std::optional<Json> addBySearch(const QString& query, const QString& title, const QString& name) {
    click(waitForType("AddEntityButton"));
    QQuickItem* add = waitForPage("AddEntityPageWrapper");
    EXPECT_TRUE(add);
    if (!add) return std::nullopt;
    QQuickItem* tile = searchFor(query, title);
    EXPECT_TRUE(tile);
    if (!tile) return std::nullopt;
    EXPECT_EQ(firstResultTitle(), title) << query.toStdString();
    shot("search_" + name.toLower());
    click(tile);
    EXPECT_TRUE(waitFor([&] { return named("locationSearchView") == nullptr; }));
    QQuickItem* next = waitForNamed("nextButton", add);
    EXPECT_TRUE(next);
    if (!next) return std::nullopt;
    click(next);
    QQuickItem* nameField = waitForNamed("nameField", add);
    EXPECT_TRUE(waitFor([&] {
      const QPointF at = centreOf(nameField);
      return at.x() > 0 && at.x() < window()->width();
    })) << "the second step did not slide in";
    type(nameField, name);
    click(waitForNamed("saveButton", add));
    EXPECT_TRUE(waitForPage("HomePageWrapper"));
    std::optional<Json> stored;
    EXPECT_TRUE(waitFor([&] {
      for (const auto& [id, entity] : readCollection("entities")) {
        if (entity.contains("name") && entity["name"] == name.toStdString()) stored = entity;
      }
      return stored.has_value();
    })) << "no entity named "
        << name.toStdString() << " was stored";
    return stored;
  }
};

TEST_F(SearchJourney, APersonIsAddedByAnOffsetWithMinutes) {
  reachHome();
  ASSERT_FALSE(HasFatalFailure());
  // Read as an offset, not as the coordinates 5, 30.
  const auto priya = addBySearch("UTC+5:30", "UTC+5:30", "Priya");
  ASSERT_TRUE(priya);
  const Json& location = (*priya)["userLocation"];
  EXPECT_EQ(location["type"], "timezone_offset");
  EXPECT_EQ(location["offsetMinutes"], 330);
  shot("home_with_priya");
}

// Related offsets hold the typed offset itself: +5:45 is Nepal's, not the +5:30 of India and
// Sri Lanka (Asia/Kathmandu is +05:45, Asia/Kolkata and Asia/Colombo +05:30 in tzdata).
TEST_F(SearchJourney, AQuarterHourOffsetOffersNepalTimeAndNotIndia) {
  reachHome();
  ASSERT_FALSE(HasFatalFailure());
  click(waitForType("AddEntityButton"));
  ASSERT_TRUE(waitForPage("AddEntityPageWrapper"));
  ASSERT_TRUE(searchFor("UTC+5:45", "NPT"));
  const auto titles = resultTitles();
  std::string shown;
  for (const QString& title : titles) shown += title.toStdString() + "; ";
  EXPECT_TRUE(titles.contains(QStringLiteral("UTC+5:45"))) << shown;
  EXPECT_FALSE(titles.contains(QStringLiteral("IST"))) << shown;
  EXPECT_FALSE(titles.contains(QStringLiteral("SLST"))) << shown;
  shot("search_quarter_hour");
}

TEST_F(SearchJourney, APlaceIsAddedByAnOldZoneName) {
  reachHome();
  ASSERT_FALSE(HasFatalFailure());
  const auto kolkata = addBySearch("Asia/Calcutta", "Asia/Kolkata", "Ravi");
  ASSERT_TRUE(kolkata);
  const Json& location = (*kolkata)["userLocation"];
  EXPECT_EQ(location["type"], "timezone");
  EXPECT_EQ(location["timezone"], "Asia/Kolkata");
}

// In Arabic with its own digits switched off, a country's tile counts its zones in Latin digits,
// as the clocks beside it show theirs.
TEST_F(SearchJourney, ACountryCountsItsZonesInTheDigitsTheUserChose) {
  reachHome();
  ASSERT_FALSE(HasFatalFailure());
  switchToArabic();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(openSettings());
  click(waitForNamed("appRow", waitForPage("SettingsPage")));
  QQuickItem* page = waitForPage("AppSettingsPage", 800);
  ASSERT_TRUE(page);
  QQuickItem* nativeDigits = waitForNamed("nativeDigits", page);
  ASSERT_TRUE(nativeDigits);
  ASSERT_TRUE(nativeDigits->property("checked").toBool());
  click(nativeDigits);
  ASSERT_TRUE(waitFor([&] { return !nativeDigits->property("checked").toBool(); }));
  backToHome();
  ASSERT_FALSE(HasFatalFailure());

  click(waitForType("AddEntityButton"));
  ASSERT_TRUE(waitForPage("AddEntityPageWrapper"));
  QQuickItem* search = waitForNamed("locationSearchView");
  ASSERT_TRUE(search);
  QTest::qWait(600);  // grown to the whole window
  type(search, "united states");
  QObject* country = nullptr;
  ASSERT_TRUE(waitFor([&] {
    for (QQuickItem* tile : resultTiles()) {
      QObject* result = tile->property("result").value<QObject*>();
      if (result && result->property("kind").toString() == "country" &&
          result->property("zoneCount").toInt() > 1)
        country = result;
    }
    return country != nullptr;
  })) << "no country with zones; shown: "
      << resultTitles().join(QStringLiteral(" | ")).toStdString();
  shot("arabic_latin_digits_country");
  const QString count = country->property("zoneCountText").toString();
  const QString zones = QString::number(country->property("zoneCount").toInt());
  EXPECT_TRUE(count.contains(zones)) << count.toStdString();
  // Nothing in the results is in Arabic-Indic digits.
  for (QQuickItem* item : findAll([&](QQuickItem* candidate) {
         return search->isAncestorOf(candidate) && candidate->property("text").isValid();
       })) {
    const QString text = item->property("text").toString();
    EXPECT_FALSE(std::ranges::any_of(
        text, [](QChar c) { return c.unicode() >= 0x0660 && c.unicode() <= 0x0669; }))
        << "\"" << text.toStdString() << "\" has Arabic-Indic digits";
  }
}

TEST_F(SearchJourney, AnEditKeepsATagTypedButNotConfirmed) {
  const JourneyUser ada = reachHome();
  ASSERT_FALSE(HasFatalFailure());
  const auto added = addBySearch("europe/berlin", "Europe/Berlin", "Jonas");
  ASSERT_TRUE(added);
  const std::string id = (*added)["id"];
  // The card's name opens its details; Edit opens the form.
  click(waitForText("Jonas"));
  QQuickItem* details = waitForPage("EntityDetailsPage");
  ASSERT_TRUE(details);
  shot("details");
  // The coordinates row's sheet: its help, then its link to a better location, which opens
  // the edit page with its location search (left again by its back button).
  click(waitForNamed("coordinatesTile", details));
  QQuickItem* suggestion = waitForNamed("suggestion");
  ASSERT_TRUE(suggestion);
  QTest::qWait(600);  // the sheet's entrance
  shot("coordinates_sheet");
  click(waitForNamed("helpButton"));
  QQuickItem* help = waitForNamed("helpText");
  ASSERT_TRUE(help);
  EXPECT_TRUE(help->property("text").toString().contains("<br/>"));
  shot("coordinates_help");
  click(waitForNamed("dismissButton"));
  EXPECT_TRUE(waitFor([&] { return named("helpText") == nullptr; }));
  click(suggestion);
  QQuickItem* edit = waitForPage("EditEntityPage");
  ASSERT_TRUE(edit);
  QQuickItem* search = waitForNamed("locationSearchView");
  ASSERT_TRUE(search);
  QTest::qWait(600);  // grown to the whole window
  click(waitForNamed("searchBackButton", search));
  ASSERT_TRUE(waitFor([&] { return named("locationSearchView") == nullptr; }));
  QQuickItem* tags = waitForNamed("tagsSection", edit);
  ASSERT_TRUE(tags);
  type(tags, "family");  // no Enter
  shot("edit_typed_tag");
  click(waitForNamed("saveButton", edit));
  ASSERT_TRUE(waitForPage("EntityDetailsPage"));
  EXPECT_TRUE(waitFor([&] {
    const auto account =
        readDocument(QStringLiteral("accounts/%1").arg(QString::fromStdString(ada.uid)));
    if (!account || !account->contains("tags") || !(*account)["tags"].contains(id)) return false;
    const Json& list = (*account)["tags"][id];
    return std::ranges::find(list, Json("family")) != list.end();
  })) << "the typed tag was not saved";
  shot("details_with_tag");
}

}  // namespace
}  // namespace meridale::journeys
