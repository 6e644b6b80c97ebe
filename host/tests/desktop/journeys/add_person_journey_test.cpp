#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include "journey.h"

namespace meridale::journeys {
namespace {

class AddPersonJourney : public Journey {
 protected:
  // From home: "+", the place found by `query` and picked by its tile's `title`, Next, the name
  // typed, Save; back home with the new card. Gives the entity's document as the cloud holds it.
  Json addPerson(const QString& query, const QString& title, const QString& name);
};

Json AddPersonJourney::addPerson(const QString& query, const QString& title, const QString& name) {
  QQuickItem* page = openAddPage();
  if (page == nullptr) return {};
  QQuickItem* tile = searchFor(query, title);
  shot("search_" + query);
  if (tile == nullptr) return {};
  click(tile);
  EXPECT_TRUE(waitFor([&] { return named("locationSearchView") == nullptr; }))
      << "the location search stayed open";
  EXPECT_TRUE(waitForNamed("previewCard", page));
  shot("where_" + query);
  click(waitForNamed("nextButton", page));
  QTest::qWait(400);  // the pager's slide
  type(waitForNamed("nameField", page), name);
  shot("who_" + query);
  click(waitForNamed("saveButton", page));
  EXPECT_TRUE(waitFor([&] { return ofType("AddEntityPageWrapper") == nullptr; }))
      << "the add page stayed";
  EXPECT_TRUE(waitForPage("HomePageWrapper", 600));
  // The new card on home, under its name.
  EXPECT_TRUE(waitForText(name, waitForNamed("homeList")));
  shot("home_" + query);
  for (const auto& [id, entity] : readCollection("entities")) {
    if (entity.value("name", "") == name.toStdString()) return entity;
  }
  ADD_FAILURE() << name.toStdString() << " is not in the cloud";
  return {};
}

// Places are found by the place-search front, without accents, despite a typo and by their
// coordinates.
TEST_F(AddPersonJourney, APersonIsAddedByAPlaceFoundOnline) {
  reachHome();
  ASSERT_FALSE(HasFatalFailure());
  const Json saoPaulo =
      addPerson(QStringLiteral("sao paulo"), QStringLiteral("São Paulo"), QStringLiteral("Bia"));
  EXPECT_NE(saoPaulo.dump().find("America/Sao_Paulo"), std::string::npos) << saoPaulo.dump();
  ASSERT_FALSE(HasFailure());
  const Json berlin =
      addPerson(QStringLiteral("Berlni"), QStringLiteral("Berlin"), QStringLiteral("Jonas"));
  EXPECT_NE(berlin.dump().find("Europe/Berlin"), std::string::npos) << berlin.dump();
  ASSERT_FALSE(HasFailure());
  const Json lisbon = addPerson(QStringLiteral("38.7223, -9.1393"), QStringLiteral("Lisbon"),
                                QStringLiteral("Rui"));
  EXPECT_NE(lisbon.dump().find("Europe/Lisbon"), std::string::npos) << lisbon.dump();
}

// A name pasted past what the cloud takes is cut at that bound as it comes in, with a word on
// why, and the person is saved instead of failing with "try again later".
TEST_F(AddPersonJourney, ANamePastedPastTheCloudsBoundIsCutThereAndSaved) {
  reachHome();
  ASSERT_FALSE(HasFatalFailure());
  QQuickItem* page = addPageWithZone(QStringLiteral("Asia/Tokyo"), QStringLiteral("Asia/Tokyo"));
  ASSERT_TRUE(page);
  click(waitForNamed("nextButton", page));
  QTest::qWait(400);  // the pager's slide
  QQuickItem* field = waitForNamed("nameField", page);
  ASSERT_TRUE(field);
  click(field);
  QGuiApplication::clipboard()->setText(QString(600, QLatin1Char('k')));
  key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_TRUE(waitFor([&] { return field->property("text").toString().size() == 500; }))
      << field->property("text").toString().size() << " characters in the field";
  EXPECT_TRUE(waitForText(
      QStringLiteral("This field holds at most 500 characters; the rest was not added."), page));
  shot("name_at_bound");
  click(waitForNamed("saveButton", page));
  EXPECT_TRUE(waitFor([&] { return ofType("AddEntityPageWrapper") == nullptr; }))
      << "the add page stayed";
  EXPECT_TRUE(waitFor([&] {
    for (const auto& [id, entity] : readCollection("entities")) {
      if (entity.value("name", "") == std::string(500, 'k')) return true;
    }
    return false;
  })) << "the person is not in the cloud";
}

// Zones, offsets and countries are found without the place search.
TEST_F(AddPersonJourney, APersonIsAddedByAZoneAnOffsetAndACountry) {
  reachHome();
  ASSERT_FALSE(HasFatalFailure());
  // A zone's tile names it with spaces for the underscores.
  const Json zone = addPerson(QStringLiteral("America/New_York"),
                              QStringLiteral("America/New York"), QStringLiteral("Ed"));
  EXPECT_NE(zone.dump().find("America/New_York"), std::string::npos) << zone.dump();
  ASSERT_FALSE(HasFailure());
  const Json offset =
      addPerson(QStringLiteral("UTC+5"), QStringLiteral("UTC+5"), QStringLiteral("Oz"));
  EXPECT_NE(offset.dump().find("offset"), std::string::npos) << offset.dump();
  ASSERT_FALSE(HasFailure());
  const Json country =
      addPerson(QStringLiteral("Japan"), QStringLiteral("Japan"), QStringLiteral("Kei"));
  EXPECT_NE(country.dump().find("JP"), std::string::npos) << country.dump();
}

}  // namespace
}  // namespace meridale::journeys
