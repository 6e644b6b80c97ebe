#include <QImage>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <string>

#include <test_support/contrast.h>

#include "journey.h"

using meridale::testing::wcagContrast;

namespace meridale::journeys {
namespace {

// What is drawn over skies, read from the window's pixels: each text's or icon's colour against
// every pixel under what it covers, itself hidden for the moment of the reading. Texts need
// 4.5 : 1, icons 3 : 1. Whatever hour it is when the journey runs, the cards' places show day,
// twilight and night.
class ContrastJourney : public Journey {
 protected:
  const std::vector<JourneyCard> places_ = {{"sydney", "Mia", "Australia/Sydney", -33.87, 151.21},
                                            {"la", "Lupe", "America/Los_Angeles", 34.05, -118.24},
                                            {"tokyo", "Aiko", "Asia/Tokyo", 35.68, 139.69}};

  // The worst contrast of `ink` over the window's pixels under `box` (in the scene) with `item`
  // hidden.
  double worstUnder(QQuickItem* item, const QColor& ink, const QRectF& box) {
    const qreal opacity = item->opacity();
    item->setOpacity(0);
    const QImage behind = window()->grabWindow().convertToFormat(QImage::Format_RGB32);
    item->setOpacity(opacity);
    return worstOver(behind, ink, box);
  }
  double worstOver(const QImage& behind, const QColor& ink, const QRectF& box) {
    const qreal dpr = behind.devicePixelRatio();
    const QRect pixels =
        QRectF(box.topLeft() * dpr, box.size() * dpr).toAlignedRect().intersected(behind.rect());
    double worst = 21;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
      for (int x = pixels.left(); x <= pixels.right(); ++x)
        worst = std::min(worst, wcagContrast(ink.rgb(), behind.pixel(x, y)));
    return pixels.isEmpty() ? 0 : worst;
  }

  // Each caption button's icon over what lies behind it.
  void expectReadableCaption(const std::string& where) {
    for (const char* name : {"minimizeButton", "maximizeButton", "closeButton"}) {
      QQuickItem* button = named(QString::fromLatin1(name));
      ASSERT_TRUE(button) << where << ": no " << name;
      QQuickItem* icon = named(QStringLiteral("icon"), button);
      ASSERT_TRUE(icon) << where << ": " << name << " has no icon";
      const QColor ink = icon->property("color").value<QColor>();
      // The maximise button is inert: its icon is faded as a disabled control's, which needs no
      // contrast.
      if (ink.alphaF() < 1) continue;
      EXPECT_GE(worstUnder(icon, ink, sceneRect(icon)), 3.0)
          << where << ", " << name << ": " << ink.name().toStdString();
    }
  }

  // Every card's texts over its sky: the place and the name, the clock's lines (the time and
  // the date, on its tint when it is another day) and the difference chip's text on its tint.
  void expectReadableCards(const std::string& where) {
    const std::vector<QQuickItem*> cards = allOfType("EntityCard");
    ASSERT_FALSE(cards.empty()) << where;
    for (QQuickItem* card : cards) {
      QObject* state = card->property("cardState").value<QObject*>();
      QQuickItem* header = card->property("header").value<QQuickItem*>();
      ASSERT_TRUE(state && header) << where;
      // Only what the window shows.
      if (!QRectF(QPointF(), window()->size()).contains(sceneRect(header))) continue;
      const std::string name = where + ", " + state->property("titleText").toString().toStdString();
      for (const char* role : {"subtitleText", "titleText"}) {
        const QString text = state->property(role).toString();
        QQuickItem* line = find(
            [&](QQuickItem* item) {
              return item->inherits("QQuickText") && item->property("text").toString() == text;
            },
            header);
        if (!line || text.isEmpty()) continue;
        const QColor ink = line->property("color").value<QColor>();
        EXPECT_GE(worstUnder(line, ink, line->mapRectToScene(line->boundingRect())), 4.5)
            << name << ", " << role << ": " << ink.name().toStdString();
      }
      for (QQuickItem* line :
           findAll([](QQuickItem* item) { return item->inherits("meridale::ShadowedTextItem"); },
                   header)) {
        const QColor ink = line->property("color").value<QColor>();
        EXPECT_GE(worstUnder(line, ink, line->mapRectToScene(line->boundingRect())), 4.5)
            << name << ", clock line \"" << line->property("text").toString().toStdString()
            << "\": " << ink.name().toStdString();
      }
      if (QQuickItem* chip = named(QStringLiteral("differenceChip"), header)) {
        const QColor ink = chip->property("textColor").value<QColor>();
        chip->setProperty("textColor", QColor(Qt::transparent));
        const QImage behind = window()->grabWindow().convertToFormat(QImage::Format_RGB32);
        chip->setProperty("textColor", ink);
        // Its text lies 4 in from its sides and 2 from its top and bottom.
        const QRectF box = chip->mapRectToScene(chip->boundingRect()).adjusted(4, 2, -4, -2);
        EXPECT_GE(worstOver(behind, ink, box), 4.5)
            << name << ", difference chip: " << ink.name().toStdString();
      }
    }
  }

  // The details page's title strip: the app name and the app bar's title (texts) and its back
  // arrow (an icon), and the caption buttons over the page's sky.
  void expectReadableDetails(QQuickItem* details, const std::string& where) {
    QQuickItem* appName = waitForNamed(QStringLiteral("app-title"), details);
    QQuickItem* title = waitForNamed(QStringLiteral("appBarTitle"), details);
    QQuickItem* back = waitForNamed(QStringLiteral("backButton"), details);
    ASSERT_TRUE(appName && title && back) << where;
    for (QQuickItem* text : {appName, title}) {
      const QColor ink = text->property("color").value<QColor>();
      EXPECT_GE(worstUnder(text, ink, text->mapRectToScene(text->boundingRect())), 4.5)
          << where << ", " << text->objectName().toStdString() << ": " << ink.name().toStdString();
    }
    const QRectF arrow = sceneRect(back);
    const QColor arrowInk = back->property("foregroundColor").value<QColor>();
    EXPECT_GE(worstUnder(back, arrowInk, QRectF(arrow.center() - QPointF(10, 10), QSizeF(20, 20))),
              3.0)
        << where << ", back arrow: " << arrowInk.name().toStdString();
    expectReadableCaption(where + ", details");
  }
};

// From the first-run skies (the welcome page, the sign-in page, the tray step a first sign-in
// offers) to home and each place's details, in the dark and light themes and in Arabic.
TEST_F(ContrastJourney, CaptionButtonsAndTitleStripsReadOverEverySky) {
  seedServerConfig();
  ASSERT_FALSE(HasFatalFailure());
  const JourneyUser user = createOnboardedUser();
  ASSERT_FALSE(user.uid.empty());
  addCards(user, places_);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(startOnWelcome(1500));
  shot("welcome");
  expectReadableCaption("welcome");
  signIn(user);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitFor(
      [&] { return ofType("HomePageWrapper") != nullptr || ofType("SystemTrayPage") != nullptr; }));
  if (QQuickItem* tray = ofType("SystemTrayPage")) {
    QTest::qWait(1500);  // its entrance, the sky's glide
    shot("tray_step");
    expectReadableCaption("tray step");
    click(waitForNamed(QStringLiteral("trayGhost"), tray));
  }
  ASSERT_TRUE(waitForPage("HomePageWrapper", 1000));
  dismissSigns(5000);
  for (const Look look : {Look::dark, Look::light}) {
    const std::string in = lookName(look).toStdString();
    chooseLook(look);
    ASSERT_FALSE(HasFatalFailure()) << in;
    shot("home_" + lookName(look));
    expectReadableCards(in + ", home");
    for (const JourneyCard& place : places_) {
      QQuickItem* details = openDetailsOf(QString::fromStdString(place.name));
      ASSERT_TRUE(details) << in << ", " << place.name;
      QTest::qWait(400);  // the page's entrance
      shot("details_" + lookName(look) + "_" + QString::fromStdString(place.id));
      expectReadableDetails(details, in + ", " + place.name);
      back();
      ASSERT_TRUE(waitForPage("HomePageWrapper", 600)) << in;
    }
  }
}

// Right to left in Arabic, home and each place's details.
TEST_F(ContrastJourney, CardsAndTitleStripsReadOverEverySkyInArabic) {
  reachHome("Ada", "Europe/Lisbon", places_);
  ASSERT_FALSE(HasFatalFailure());
  dismissSigns(5000);
  chooseLook(Look::arabic);
  ASSERT_FALSE(HasFatalFailure());
  shot("home_arabic");
  expectReadableCards("arabic, home");
  expectReadableCaption("arabic, home");
  for (const JourneyCard& place : places_) {
    QQuickItem* details = openDetailsOf(QString::fromStdString(place.name));
    ASSERT_TRUE(details) << place.name;
    QTest::qWait(400);  // the page's entrance
    shot("details_arabic_" + QString::fromStdString(place.id));
    expectReadableDetails(details, "arabic, " + place.name);
    back();
    ASSERT_TRUE(waitForPage("HomePageWrapper", 600));
  }
}

}  // namespace
}  // namespace meridale::journeys
