#include <QImage>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include <test_support/contrast.h>

#include <core/model/reminder.h>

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
  // The card shown with `title`, or none.
  QQuickItem* cardTitled(const QString& title) const {
    return find([&](QQuickItem* item) {
      return isType(item, "EntityCard") &&
             item->property("cardState").value<QObject*>()->property("titleText") == title;
    });
  }

  const std::vector<JourneyCard> places_ = {{"sydney", "Mia", "Australia/Sydney", -33.87, 151.21},
                                            {"la", "Lupe", "America/Los_Angeles", 34.05, -118.24},
                                            {"tokyo", "Aiko", "Asia/Tokyo", 35.68, 139.69}};

  // The worst contrast of `ink` over the window's pixels under `box` (in the scene) with `item`
  // hidden, where they lie next to the text: within 2 pixels of a pixel the item draws. What
  // passes under the box away from the glyphs (the slider's sun below the digits) is not what
  // they are read against.
  double worstUnder(QQuickItem* item, const QColor& ink, const QRectF& box) {
    const QImage shown = window()->grabWindow().convertToFormat(QImage::Format_RGB32);
    const qreal opacity = item->opacity();
    item->setOpacity(0);
    const QImage behind = window()->grabWindow().convertToFormat(QImage::Format_RGB32);
    item->setOpacity(opacity);
    return worstOver(behind, ink, box, &shown);
  }
  // The window as a repaint of all of it draws it: the software scene graph repaints only what
  // changed, and where a hidden text lay over a seam of a sky's bands at a fractional height (a
  // passport in a sheet) that repaint leaves a row of the window's background.
  QImage repainted() {
    QQuickItem* everything = window()->contentItem();
    everything->setOpacity(0.999);
    window()->grabWindow();
    everything->setOpacity(1);
    return window()->grabWindow().convertToFormat(QImage::Format_RGB32);
  }
  // As worstUnder, from a repaint of the whole window.
  double worstUnderRepainted(QQuickItem* item, const QColor& ink, const QRectF& box) {
    const qreal opacity = item->opacity();
    item->setOpacity(0);
    const QImage behind = repainted();
    item->setOpacity(opacity);
    return worstOver(behind, ink, box);
  }
  // An ink that is not opaque is laid over each pixel first.
  // With `shown` (the window with the text drawn), only the pixels next to the text's own.
  double worstOver(const QImage& behind, const QColor& ink, const QRectF& box,
                   const QImage* shown = nullptr) {
    const qreal dpr = behind.devicePixelRatio();
    const QRect pixels =
        QRectF(box.topLeft() * dpr, box.size() * dpr).toAlignedRect().intersected(behind.rect());
    const auto nextToText = [&](int x, int y) {
      if (!shown || shown->size() != behind.size()) return true;
      for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
          const QPoint at(x + dx, y + dy);
          if (pixels.contains(at) && shown->pixel(at) != behind.pixel(at)) return true;
        }
      }
      return false;
    };
    double worst = 21;
    int read = 0;
    const double a = ink.alphaF();
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
      for (int x = pixels.left(); x <= pixels.right(); ++x) {
        if (!nextToText(x, y)) continue;
        ++read;
        const QRgb under = behind.pixel(x, y);
        const QRgb shown = qRgb(qRound(ink.red() * a + qRed(under) * (1 - a)),
                                qRound(ink.green() * a + qGreen(under) * (1 - a)),
                                qRound(ink.blue() * a + qBlue(under) * (1 - a)));
        const double contrast = wcagContrast(shown, under);
        if (contrast < worst) {
          worst = contrast;
          worstPixel_ = QStringLiteral(" (worst over %1 at %2,%3 of %4)")
                            .arg(QColor(under).name())
                            .arg(x)
                            .arg(y)
                            .arg(QString::fromStdString(describe(box)))
                            .toStdString();
        }
      }
    }
    // A text that draws nothing the eye can tell from what lies behind it reads at 1 : 1.
    return read == 0 ? 1 : worst;
  }
  // Where worstOver found its worst pixel, for the message of a failure.
  std::string worstPixel_;

  // What of `item` the window shows: inside the window and every clipping view above it.
  QRectF shownPart(const QQuickItem* item) const {
    QRectF shown = QRectF(QPointF(), window()->size()) & sceneRect(item);
    for (const QQuickItem* above = item->parentItem(); above != nullptr;
         above = above->parentItem()) {
      if (above->clip()) shown &= sceneRect(above);
    }
    return shown;
  }

  // Every text under `root` that the window shows whole, and every icon there: each one's ink
  // (at its opacity) over the pixels under it with it hidden. Large text (24 px, or 19 px bold)
  // and icons need 3 : 1, other text 4.5 : 1.
  void expectReadableTexts(QQuickItem* root, const std::string& where) {
    int read = 0;
    for (QQuickItem* icon : allOfType("TazelIcon", root)) {
      if (shownPart(icon) != sceneRect(icon)) continue;
      QColor ink = icon->property("color").value<QColor>();
      ink.setAlphaF(ink.alphaF() * icon->opacity());
      EXPECT_GE(worstUnderRepainted(icon, ink, sceneRect(icon)), 3.0)
          << where << ", icon " << icon->property("name").toString().toStdString() << ": "
          << ink.name(QColor::HexArgb).toStdString() << worstPixel_;
      ++read;
    }
    const auto isText = [this](QQuickItem* item) {
      // An icon's glyph is read as the icon.
      return (item->inherits("QQuickText") || item->inherits("meridale::TextLineItem")) &&
             !item->property("text").toString().isEmpty() &&
             !(item->parentItem() && isType(item->parentItem(), "TazelIcon"));
    };
    for (QQuickItem* text : findAll(isText, root)) {
      const QRectF box = text->mapRectToScene(text->boundingRect());
      if (shownPart(text) != sceneRect(text) || box.isEmpty()) continue;
      const QFont font = text->property("font").value<QFont>();
      const bool large =
          font.pixelSize() >= 24 || (font.pixelSize() >= 19 && font.weight() >= QFont::Bold);
      QColor ink = text->property("color").value<QColor>();
      ink.setAlphaF(ink.alphaF() * text->opacity());
      EXPECT_GE(worstUnderRepainted(text, ink, box), large ? 3.0 : 4.5)
          << where << ", \"" << text->property("text").toString().toStdString()
          << "\": " << ink.name(QColor::HexArgb).toStdString() << worstPixel_;
      ++read;
    }
    EXPECT_GT(read, 0) << where << ": nothing read";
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
  // the date, on its tint when it is another day) and the difference chip's text on its tint;
  // the cards under `root` when given.
  void expectReadableCards(const std::string& where, QQuickItem* root = nullptr) {
    const std::vector<QQuickItem*> cards = allOfType("EntityCard", root);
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
              return (item->inherits("QQuickText") || item->inherits("meridale::TextLineItem")) &&
                     item->property("text").toString() == text;
            },
            header);
        if (!line || text.isEmpty()) continue;
        const QColor ink = line->property("color").value<QColor>();
        EXPECT_GE(worstUnder(line, ink, line->mapRectToScene(line->boundingRect())), 4.5)
            << name << ", " << role << ": " << ink.name().toStdString() << worstPixel_;
      }
      for (QQuickItem* line :
           findAll([](QQuickItem* item) { return item->inherits("meridale::ShadowedTextItem"); },
                   header)) {
        const QColor ink = line->property("color").value<QColor>();
        EXPECT_GE(worstUnder(line, ink, line->mapRectToScene(line->boundingRect())), 4.5)
            << name << ", clock line \"" << line->property("text").toString().toStdString()
            << "\": " << ink.name().toStdString() << worstPixel_;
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

  // The solar-event label of `card`'s slider once its moment is dragged onto the event nearest
  // the one it shows (the drag stays on the slider): its ink over the pixels under it, with the
  // label alone hidden. The time bar's Reset lets the moment go again.
  void expectReadableEventLabel(QQuickItem* card, const std::string& where, const QString& name) {
    auto* slider = card->property("slider").value<QQuickItem*>();
    auto* state = card->property("cardState").value<QObject*>();
    ASSERT_TRUE(slider && state) << where;
    const double shown = slider->property("shownFraction").toDouble();
    // The nearest event a drag reaches: one closer than the desktop's drag distance (and a
    // margin) would take the press for a click, whatever the hour the journey runs at.
    const double least = 24 / slider->width();
    double target = -1;
    for (const char* event : {"sunriseHour", "noonHour", "sunsetHour"}) {
      const double at = state->property(event).toDouble() / 24;
      if (std::abs(at - shown) < least) continue;
      if (target < 0 || std::abs(at - shown) < std::abs(target - shown)) target = at;
    }
    ASSERT_GE(target, 0) << where << ": no solar event far enough from now to drag onto";
    // A drag starts from now rounded to the slider's step, or from an event near now it snaps
    // onto: the pointer goes to a little short of the event, then on in small moves until the
    // slider snaps onto it, wherever the drag began.
    const auto labelled = [&] { return !slider->property("eventLabelBox").toRectF().isEmpty(); };
    const double width = slider->width();
    const double ahead = target > shown ? 1 : -1;
    const QPointF from = slider->mapToScene(QPointF(width / 2, slider->height() - 12));
    const QPointF near = from + QPointF((target - shown - ahead * 0.03) * width, 0);
    QTest::mouseMove(window(), from.toPoint());
    QTest::mousePress(window(), Qt::LeftButton, {}, from.toPoint());
    for (int i = 1; i <= 12; ++i) {
      QTest::mouseMove(window(), (from + (near - from) * (i / 12.0)).toPoint(), 16);
    }
    QPointF at = near;
    for (int i = 0; i * 2 < 0.07 * width; ++i) {
      QTest::qWait(30);
      if (labelled()) break;
      at += QPointF(ahead * 2, 0);
      QTest::mouseMove(window(), at.toPoint(), 16);
    }
    QTest::mouseRelease(window(), Qt::LeftButton, {}, at.toPoint(), 16);
    QTest::qWait(50);
    ASSERT_TRUE(waitFor(labelled))
        << where << ": no label after a drag onto " << target * 24 << " h";
    QTest::qWait(300);
    const QRectF box = slider->mapRectToScene(slider->property("eventLabelBox").toRectF());
    const QColor ink = slider->property("eventLabelColor").value<QColor>();
    slider->setProperty("eventLabelColor", QColor(Qt::transparent));
    const QImage behind = repainted();
    slider->setProperty("eventLabelColor", ink);
    EXPECT_GE(worstOver(behind, ink, box), 4.5)
        << where << ", the slider's label at " << target * 24
        << " h: " << ink.name(QColor::HexArgb).toStdString() << worstPixel_;
    shot(name);
    QQuickItem* bar = waitForTimeBar();
    ASSERT_TRUE(bar) << where;
    click(bar->property("resetButton").value<QQuickItem*>());
    // Live again (the label itself may stay: now can lie within a quarter hour of an event).
    EXPECT_TRUE(waitFor([&] { return !bar->property("custom").toBool(); }))
        << where << ": the moment stayed pinned";
  }

  // A tag group card's average and median letters over its sky, the shared moment moved by a
  // drag on `card`'s slider until the group's average stands near `hour`: each letter's ink over
  // the pixels under it with the letters alone hidden.
  void expectReadableMarkers(QQuickItem* group, QQuickItem* card, double hour,
                             const std::string& where, const QString& name) {
    auto* slider = group->property("slider").value<QQuickItem*>();
    auto* state = group->property("groupState").value<QObject*>();
    auto* cardSlider = card->property("slider").value<QQuickItem*>();
    ASSERT_TRUE(slider && state && cardSlider) << where;
    double by = hour - state->property("averageHour").toDouble();
    by -= 24 * std::round(by / 24);
    const QPointF from =
        cardSlider->mapToScene(QPointF(cardSlider->width() / 2, cardSlider->height() - 12));
    drag(from, from + QPointF(by / 24 * cardSlider->width(), 0), 12);
    ASSERT_TRUE(waitFor([&] {
      const double off = std::abs(state->property("averageHour").toDouble() - hour);
      return std::min(off, 24 - off) < 0.75;
    })) << where
        << ": the group's average stayed at " << state->property("averageHour").toDouble()
        << " h, not near " << hour << " h";
    QTest::qWait(1500);  // the sky's glide to the new hour
    const QVariantList markers = slider->property("markers").toList();
    ASSERT_FALSE(markers.empty()) << where << ": no markers";
    const QColor ink = slider->property("markerLabelColor").value<QColor>();
    slider->setProperty("markerLabelColor", QColor(Qt::transparent));
    const QImage behind = repainted();
    slider->setProperty("markerLabelColor", ink);
    const std::string at = where + ", the group's average at " +
                           std::to_string(state->property("averageHour").toDouble()) + " h";
    for (const QVariant& entry : markers) {
      const QVariantMap marker = entry.toMap();
      const QRectF box = slider->mapRectToScene(
          QRectF(marker.value("x").toDouble(), marker.value("y").toDouble(),
                 marker.value("width").toDouble(), marker.value("height").toDouble()));
      EXPECT_GE(worstOver(behind, ink, box), 4.5)
          << at << ", \"" << marker.value("text").toString().toStdString()
          << "\": " << ink.name(QColor::HexArgb).toStdString() << worstPixel_;
    }
    shot(name);
  }

  // A tag group card's title row (the title and its member count), its Average | Median switch
  // and its clock (the time, large, and the date, on its tint when it is another day's): each one's
  // ink, at the strength it is written at, over the pixels under it with it alone hidden.
  void expectReadableGroupTexts(QQuickItem* group, const std::string& where) {
    QQuickItem* titleRow = waitForNamed(QStringLiteral("groupTitleRow"), group);
    QQuickItem* groupClock = waitForNamed(QStringLiteral("groupClock"), group);
    QQuickItem* modeSwitch = waitForNamed(QStringLiteral("groupModeSwitch"), group);
    ASSERT_TRUE(titleRow && groupClock && modeSwitch) << where;
    // An icon's glyph is read as the icon.
    const auto isText = [this](QQuickItem* item) {
      return (item->inherits("QQuickText") || item->inherits("meridale::ShadowedTextItem")) &&
             !item->property("text").toString().isEmpty() && item->isVisible() &&
             !(item->parentItem() && isType(item->parentItem(), "TazelIcon"));
    };
    std::vector<QQuickItem*> texts = findAll(isText, titleRow);
    ASSERT_EQ(texts.size(), 2u) << where << ": the title and the member count";
    const std::vector<QQuickItem*> clockLines = findAll(isText, groupClock);
    ASSERT_EQ(clockLines.size(), 2u) << where << ": the time and the date";
    texts.insert(texts.end(), clockLines.begin(), clockLines.end());
    const std::vector<QQuickItem*> choices = findAll(isText, modeSwitch);
    ASSERT_EQ(choices.size(), 2u) << where << ": \"Average\" and \"Median\"";
    texts.insert(texts.end(), choices.begin(), choices.end());
    for (QQuickItem* text : texts) {
      const QFont font =
          text->inherits("QQuickText") ? text->property("font").value<QFont>() : QFont();
      const double size =
          text->inherits("QQuickText") ? font.pixelSize() : text->property("fontSize").toDouble();
      QColor ink = text->property("color").value<QColor>();
      ink.setAlphaF(ink.alphaF() * text->opacity());
      EXPECT_GE(worstUnder(text, ink, text->mapRectToScene(text->boundingRect())),
                size >= 24 ? 3.0 : 4.5)
          << where << ", the group's \"" << text->property("text").toString().toStdString()
          << "\": " << ink.name(QColor::HexArgb).toStdString() << worstPixel_;
    }
  }

  // Past each card's rounded lower corners, where its day line meets the card's sides, the
  // window shows what it shows with the slider hidden: the slider draws nothing there.
  void expectNothingPastTheCardsCorners(const std::string& where) {
    for (QQuickItem* card : allOfType("EntityCard")) {
      auto* slider = card->property("slider").value<QQuickItem*>();
      QObject* state = card->property("cardState").value<QObject*>();
      ASSERT_TRUE(slider && state) << where;
      QQuickItem* body = slider->parentItem();
      const QRect box = body->mapRectToScene(QRectF(QPointF(), body->size())).toRect();
      if (!QRect(QPoint(), window()->size()).contains(box)) continue;
      const QVariantList radii = state->property("cornerRadii").toList();
      ASSERT_EQ(radii.size(), 4) << where;
      const QImage shown = window()->grabWindow().convertToFormat(QImage::Format_RGB32);
      const qreal opacity = slider->opacity();
      slider->setOpacity(0);
      const QImage behind = window()->grabWindow().convertToFormat(QImage::Format_RGB32);
      slider->setOpacity(opacity);
      const std::string name = where + ", " + state->property("titleText").toString().toStdString();
      // The lower right and lower left corners.
      for (const bool right : {true, false}) {
        const double r = radii[right ? 2 : 3].toDouble();
        if (r <= 1) continue;
        const QPointF centre(right ? box.right() + 1 - r : box.left() + r, box.bottom() + 1 - r);
        int differing = 0;
        for (int y = box.bottom() + 1 - static_cast<int>(r); y <= box.bottom(); ++y) {
          for (int x = box.left(); x <= box.right(); ++x) {
            const QPointF d = QPointF(x + 0.5, y + 0.5) - centre;
            if ((right ? d.x() <= 0 : d.x() >= 0) || std::hypot(d.x(), d.y()) < r + 0.75) continue;
            if (shown.pixel(x, y) != behind.pixel(x, y)) ++differing;
          }
        }
        EXPECT_EQ(differing, 0) << name << ": pixels of the slider past the lower "
                                << (right ? "right" : "left") << " corner";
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
    expectNothingPastTheCardsCorners(in + ", home");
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

// The reminders page's cards, each over the sky of its own hour, a place's passport in its
// share sheet over the sky of the moment shown, and its card's slider label at the solar event
// nearest now, in the dark and light themes. Four reminders six hours apart put their cards'
// skies at four phases of the day.
TEST_F(ContrastJourney, ReminderCardsAndAPassportReadOverTheirSkies) {
  const JourneyUser user = reachHome("Ada", "Europe/Lisbon", places_);
  ASSERT_FALSE(HasFatalFailure());
  const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
  for (int i = 0; i < 4; ++i) {
    const std::string id = "contrastReminder000" + std::to_string(i);
    const std::int64_t fireAt = now + (1 + 6 * i) * 3'600'000LL;
    Reminder::Fields reminder;
    reminder.id = id;
    reminder.userId = user.uid;
    reminder.title = "Call at phase " + std::to_string(i + 1);
    reminder.note = "Ask about the weekend";
    reminder.targetAtMs = fireAt;
    reminder.fireAtMs = fireAt;
    reminder.displayTimeZone = "Europe/Lisbon";
    reminder.createdAtMs = now;
    writeDocument(QString::fromStdString("reminders/" + id), Reminder(reminder).toJson());
  }
  dismissSigns(5000);
  for (const Look look : {Look::dark, Look::light}) {
    const std::string in = lookName(look).toStdString();
    chooseLook(look);
    ASSERT_FALSE(HasFatalFailure()) << in;

    QQuickItem* hub = openSettings();
    ASSERT_TRUE(hub) << in;
    click(waitForNamed(QStringLiteral("remindersRow"), hub));
    QQuickItem* page = waitForPage("RemindersSettingsPage");
    ASSERT_TRUE(page) << in;
    ASSERT_TRUE(waitFor([&] { return allOfType("ReminderCard", page).size() == 4; }))
        << in << ": " << allOfType("ReminderCard", page).size() << " reminder cards";
    QTest::qWait(600);  // the cards' skies fading in
    shot("reminders_" + lookName(look));
    int cardsRead = 0;
    // The cards the window shows, then those below once scrolled to.
    for (int turn = 0; turn < 2; ++turn) {
      for (QQuickItem* card : allOfType("ReminderCard", page)) {
        if (shownPart(card) != sceneRect(card)) continue;
        expectReadableTexts(
            card, in + ", reminder \"" + card->property("title").toString().toStdString() + "\"");
        ++cardsRead;
      }
      for (int i = 0; i < 6; ++i) wheel(page, -120);
      QTest::qWait(600);
    }
    EXPECT_GE(cardsRead, 4) << in;
    backToHome();
    ASSERT_TRUE(waitForPage("HomePageWrapper", 600)) << in;

    QQuickItem* details = openDetailsOf(QStringLiteral("Aiko"));
    ASSERT_TRUE(details) << in;
    QQuickItem* scroller = waitForNamed(QStringLiteral("detailsScroller"), details);
    ASSERT_TRUE(scroller) << in;
    for (int i = 0; i < 12; ++i) wheel(scroller, -120);
    QTest::qWait(600);
    click(waitForNamed(QStringLiteral("shareAction"), details));
    QQuickItem* passport = waitForNamed(QStringLiteral("sheetPassport"));
    ASSERT_TRUE(passport) << in;
    QTest::qWait(1000);  // the sheet's rise
    shot("passport_" + lookName(look));
    expectReadableTexts(passport, in + ", passport");
    expectReadableCards(in + ", passport", passport);
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("sheetPassport")) == nullptr; }))
        << in << ": the share sheet stayed";
    back();
    ASSERT_TRUE(waitForPage("HomePageWrapper", 600)) << in;

    QQuickItem* card = cardTitled(QStringLiteral("Aiko"));
    ASSERT_TRUE(card) << in;
    expectReadableEventLabel(card, in + ", home", "event_label_" + lookName(look));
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

// A tag group card on home (the tag chip filters the list to the group): its average and median
// letters, its title and count and its clock and date over the group's sky by day, at dusk and
// by night, in the dark and light themes, then right to left in Arabic.
TEST_F(ContrastJourney, GroupMarkersAndTextsReadOverDayDuskAndNight) {
  std::vector<JourneyCard> team = places_;
  for (JourneyCard& place : team) place.tags = {"team"};
  reachHome("Ada", "Europe/Lisbon", team);
  ASSERT_FALSE(HasFatalFailure());
  dismissSigns(5000);
  for (const Look look : {Look::dark, Look::light, Look::arabic}) {
    const std::string in = lookName(look).toStdString();
    chooseLook(look);
    ASSERT_FALSE(HasFatalFailure()) << in;
    click(waitForNamed(QStringLiteral("tagChip_team")));
    QQuickItem* group = waitForType("BulkTagEntityCard");
    ASSERT_TRUE(group) << in << ": no group card";
    QTest::qWait(800);
    QQuickItem* card = cardTitled(QStringLiteral("Aiko"));
    ASSERT_TRUE(card) << in;
    const struct {
      const char* phase;
      double hour;
    } phases[] = {{"day", 12.5}, {"dusk", 18.5}, {"night", 1}};
    for (const auto& phase : phases) {
      expectReadableMarkers(group, card, phase.hour, in + ", " + phase.phase,
                            "group_markers_" + lookName(look) + "_" + phase.phase);
      ASSERT_FALSE(HasFatalFailure()) << in;
      expectReadableGroupTexts(group, in + ", " + phase.phase);
      ASSERT_FALSE(HasFatalFailure()) << in;
    }
    QQuickItem* bar = waitForTimeBar();
    ASSERT_TRUE(bar) << in;
    click(bar->property("resetButton").value<QQuickItem*>());
    click(waitForNamed(QStringLiteral("tagChip_team")));  // the filter off again
    QTest::qWait(600);
  }
}

// Texts in the theme's orange over the light theme's surfaces: the first-use sign's title and
// its Dismiss over the sign, then the time bar's Set Reminder and Reset over the bar.
TEST_F(ContrastJourney, OrangeTextsReadOnTheLightSurfaces) {
  reachHome("Ada", "Europe/Lisbon", places_);
  ASSERT_FALSE(HasFatalFailure());
  const QString title = QStringLiteral("Add a person or place");
  ASSERT_TRUE(waitForSign(title));
  // The light theme by the settings' shortcut, which the sign lets through, and home again
  // with the sign still up.
  key(Qt::Key_Comma, Qt::ControlModifier);
  ASSERT_TRUE(waitForPage("SettingsPage"));
  ASSERT_TRUE(chooseLightTheme());
  QTest::qWait(400);  // the theme's change
  backToHome();
  ASSERT_TRUE(waitForPage("HomePageWrapper", 600));
  QQuickItem* sign = waitForSign(title);
  ASSERT_TRUE(sign);
  shot("light_sign");
  // A button's label, not its icon's glyph.
  const auto labelOf = [this](QQuickItem* button) -> QQuickItem* {
    if (!button) return nullptr;
    const QString label = button->property("text").toString();
    return find(
        [&](QQuickItem* item) {
          return item->inherits("QQuickText") && item->property("text").toString() == label;
        },
        button);
  };
  // Over the pixels under the text's lines, inside its padding (the sign's title is padded up
  // to the sign's border).
  const auto expectReadable = [this](QQuickItem* text, const std::string& what) {
    ASSERT_TRUE(text) << what;
    const QColor ink = text->property("color").value<QColor>();
    const qreal left = text->property("leftPadding").toReal();
    const qreal top = text->property("topPadding").toReal();
    const QRectF lines(left, top, text->width() - left - text->property("rightPadding").toReal(),
                       text->height() - top - text->property("bottomPadding").toReal());
    EXPECT_GE(worstUnderRepainted(text, ink, text->mapRectToScene(lines)), 4.5)
        << what << ": " << ink.name(QColor::HexArgb).toStdString() << worstPixel_;
  };
  expectReadable(withText(title, sign), "the sign's title");
  expectReadable(labelOf(named(QStringLiteral("signDismiss"), sign)), "the sign's Dismiss");
  dismissSigns(0);

  QQuickItem* card = cardTitled(QStringLiteral("Aiko"));
  ASSERT_TRUE(card);
  auto* slider = card->property("slider").value<QQuickItem*>();
  ASSERT_TRUE(slider);
  const QPointF from = slider->mapToScene(QPointF(slider->width() / 2, slider->height() - 12));
  drag(from, from + QPointF(slider->width() / 6, 0));
  QQuickItem* bar = waitForTimeBar();
  ASSERT_TRUE(bar);
  QTest::qWait(300);
  shot("light_time_bar");
  expectReadable(labelOf(bar->property("reminderButton").value<QQuickItem*>()),
                 "the time bar's Set Reminder");
  expectReadable(labelOf(bar->property("resetButton").value<QQuickItem*>()),
                 "the time bar's Reset");
}

}  // namespace
}  // namespace meridale::journeys
