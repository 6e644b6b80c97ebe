// The program in a right-to-left language, chosen in the settings as a user chooses it: adding
// an entry works as it does left to right, and the date-time picker's wheels speak the
// language's digits and day periods.

#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>

#include "journey.h"

namespace meridale::journeys {
namespace {

class RtlJourney : public Journey {
 protected:
  void addAnEntryAndPickATime(bool light);
};

// Arabic: a zone, Next, and the form has the new entry's icon; its picture options offer the
// icon and a picture of one's own; Save brings the card home. Its clock's picker then speaks
// Arabic on every wheel.
void RtlJourney::addAnEntryAndPickATime(bool light) {
  reachHome();
  ASSERT_FALSE(HasFatalFailure());
  switchToArabic(light);
  ASSERT_FALSE(HasFatalFailure());

  dismissSigns();
  QQuickItem* page = addPageWithZone(QStringLiteral("Asia/Tokyo"), QStringLiteral("Asia/Tokyo"));
  ASSERT_TRUE(page);
  EXPECT_TRUE(waitForNamed("previewCard", page));
  shot("where");
  // The first step fills the window: its Next button lies inside it.
  QQuickItem* next = waitForNamed("nextButton", page);
  ASSERT_TRUE(next);
  const QPointF nextCentre = centreOf(next);
  EXPECT_GT(nextCentre.x(), 0);
  EXPECT_LT(nextCentre.x(), window()->width());
  click(next);
  QTest::qWait(400);  // the pager's slide

  // The second step is the one in view, with the entry's icon.
  QQuickItem* avatar = waitForNamed("avatar", page);
  ASSERT_TRUE(avatar);
  const QPointF avatarCentre = centreOf(avatar);
  EXPECT_GT(avatarCentre.x(), 0);
  EXPECT_LT(avatarCentre.x(), window()->width());
  QObject* formState = page->property("pageState").value<QObject*>();
  ASSERT_TRUE(formState);
  EXPECT_TRUE(waitFor([&] { return formState->property("hasEntity").toBool(); }))
      << "Next made no entry";
  const QString icon = formState->property("avatarIcon").toString();
  EXPECT_FALSE(icon.isEmpty() || icon == "photo_camera") << "the form shows no icon";
  shot("who");

  click(avatar);
  EXPECT_TRUE(waitForNamed("photo_icon"));
  EXPECT_TRUE(waitForNamed("photo_pick"));
  QTest::qWait(500);
  shot("photo_options");
  click(waitForNamed("closeButton"));
  ASSERT_TRUE(waitFor([&] { return named("photo_icon") == nullptr; }));

  type(waitForNamed("nameField", page), QStringLiteral("Kei"));
  click(waitForNamed("saveButton", page));
  EXPECT_TRUE(waitFor([&] { return ofType("AddEntityPageWrapper") == nullptr; }))
      << "the add page stayed";
  EXPECT_TRUE(waitForText(QStringLiteral("Kei"), waitForNamed("homeList")));
  shot("home");
  bool stored = false;
  for (const auto& [id, entity] : readCollection("entities"))
    stored = stored || (entity.value("name", "") == "Kei" &&
                        entity.dump().find("Asia/Tokyo") != std::string::npos);
  EXPECT_TRUE(stored) << "Kei is not in the cloud";

  // A card's clock opens the date-time picker: every wheel in Arabic digits, the day periods
  // the language's own.
  QTest::qWait(800);
  click(waitForType("ClockWidget", waitForNamed("homeList")));
  QQuickItem* hours = waitForNamed("hourWheel");
  ASSERT_TRUE(hours);
  QTest::qWait(600);  // the sheet has risen
  shot("picker");
  const QRegularExpression latin(
      QStringLiteral("[0-9]|AM|PM|Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|"
                     "Oct|Nov|Dec|Mon|Tue|Wed|Thu|Fri|Sat|Sun"));
  for (const char* name : {"dayWheel", "hourWheel", "minuteWheel", "periodWheel"}) {
    QQuickItem* wheel = waitForNamed(QString::fromLatin1(name));
    ASSERT_TRUE(wheel) << name;
    int rows = 0;
    for (QQuickItem* row :
         findAll([](QQuickItem* item) { return isType(item, "QQuickText"); }, wheel)) {
      const QString text = row->property("text").toString();
      if (text.isEmpty()) continue;
      ++rows;
      EXPECT_FALSE(text.contains(latin)) << name << " shows \"" << text.toStdString() << "\"";
      if (std::string_view(name) == "periodWheel") {
        EXPECT_TRUE(text == QString::fromUtf8("ص") || text == QString::fromUtf8("م"))
            << text.toStdString();
      } else if (std::string_view(name) != "dayWheel") {
        EXPECT_TRUE(text.contains(QRegularExpression(QString::fromUtf8("^[٠-٩]+$"))))
            << name << " shows \"" << text.toStdString() << "\"";
      }
    }
    EXPECT_GT(rows, 0) << name << " shows no rows";
  }
  click(waitForNamed("cancelButton"));
  EXPECT_TRUE(waitFor([&] { return named("hourWheel") == nullptr; })) << "the picker stayed";
}

TEST_F(RtlJourney, AnEntryIsAddedInArabic) {
  addAnEntryAndPickATime(false);
}

TEST_F(RtlJourney, AnEntryIsAddedInArabicInTheLightTheme) {
  addAnEntryAndPickATime(true);
}

}  // namespace
}  // namespace meridale::journeys
