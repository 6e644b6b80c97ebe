// Text in a language whose script joins its letters, in the program: the tag field's counter
// counts in the language's digits as the user types, and the onboarding headings, spaced letter
// by letter in English, set Arabic's letters close.

#include <QFont>
#include <QGuiApplication>
#include <QTest>

#include <algorithm>
#include <optional>

#include "journey.h"

namespace meridale::journeys {
namespace {

class RtlTextJourney : public Journey {
 protected:
  static double spacingOf(const QQuickItem* text) {
    return text->property("font").value<QFont>().letterSpacing();
  }

  // The visible texts under `root` that hold Arabic letters and are spaced letter by letter.
  std::vector<QString> spacedArabicTexts(QQuickItem* root = nullptr) const {
    std::vector<QString> spaced;
    for (QQuickItem* item : findAll(
             [](QQuickItem* item) {
               const QVariant font = item->property("font");
               return font.isValid() && font.value<QFont>().letterSpacing() > 0;
             },
             root)) {
      const QString text = item->property("text").toString();
      const bool arabic = std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.script() == QChar::Script_Arabic && c.isLetter();
      });
      if (arabic) spaced.push_back(text);
    }
    return spaced;
  }

  // The page's heading: spaced in English, its letters close in Arabic; and no Arabic text on
  // the page is spaced.
  void checkHeading(QQuickItem* page, const char* heading, bool arabic) {
    QQuickItem* text = waitForNamed(QString::fromLatin1(heading), page);
    ASSERT_TRUE(text) << heading;
    const QString shown = text->property("text").toString();
    EXPECT_FALSE(shown.isEmpty()) << heading << " is empty";
    if (arabic) {
      EXPECT_EQ(spacingOf(text), 0) << heading << " \"" << shown.toStdString() << "\"";
      for (const QString& spaced : spacedArabicTexts(page))
        ADD_FAILURE() << heading << "'s page spaces \"" << spaced.toStdString() << "\"";
    } else {
      EXPECT_GT(spacingOf(text), 0) << heading << " \"" << shown.toStdString() << "\"";
    }
  }

  // From home: the settings hub (the light theme first when asked), the language page, Arabic
  // from its sheet, and home again.
  void chooseArabic(bool light) {
    ASSERT_TRUE(openSettings());
    if (light) ASSERT_TRUE(chooseLightThemeFromTheHub());
    ASSERT_TRUE(chooseLanguage(QStringLiteral("ar"), QStringLiteral("arabic")));
    ASSERT_TRUE(waitFor([] { return QGuiApplication::layoutDirection() == Qt::RightToLeft; }));
    back();
    ASSERT_TRUE(waitFor([&] { return ofType("LanguageSettingsPage") == nullptr; }));
    // The hub's section headings in Arabic.
    QQuickItem* hub = waitForPage("SettingsPage");
    ASSERT_TRUE(hub);
    for (const QString& spaced : spacedArabicTexts(hub))
      ADD_FAILURE() << "the hub spaces \"" << spaced.toStdString() << "\"";
    back();
    ASSERT_TRUE(waitForPage("HomePageWrapper", 800));
  }

  void typesTagsInArabic(bool light);
  // From the welcome page: registration, the fields typed, the consent ticked; the one mail's
  // link followed; set-up with a name and Lisbon; the demo by its gestures; the tray step.
  // Each page's heading checked on the way.
  void onboard(const QString& email, bool arabic);
};

// Arabic with its digits (native digits are on unless turned off): "+", a zone, Next, and the
// tag field's counter counts every letter typed and taken away in Arabic-Indic digits.
void RtlTextJourney::typesTagsInArabic(bool light) {
  reachHome();
  ASSERT_FALSE(HasFatalFailure());
  chooseArabic(light);
  ASSERT_FALSE(HasFatalFailure());

  dismissSigns();
  QQuickItem* page = addPageWithZone(QStringLiteral("Asia/Tokyo"), QStringLiteral("Asia/Tokyo"));
  ASSERT_TRUE(page);
  ASSERT_FALSE(HasFailure());
  click(waitForNamed("nextButton", page));
  QTest::qWait(400);  // the pager's slide

  QQuickItem* section = waitForType("TagsSection", page);
  ASSERT_TRUE(section);
  auto* field = section->property("field").value<QQuickItem*>();
  QQuickItem* counter = waitForNamed("tagCounter", section);
  ASSERT_TRUE(field && counter);
  // The field in view: the form scrolls to it.
  for (int i = 0; i < 10 && centreOf(counter).y() > window()->height() - 60; ++i) wheel(page, -120);
  QTest::qWait(400);
  const auto counted = [&] { return counter->property("text").toString(); };
  EXPECT_EQ(counted(), QString::fromUtf8("٠/٣٠"));
  click(field);
  keys(QStringLiteral("t"));
  EXPECT_TRUE(waitFor([&] { return counted() == QString::fromUtf8("١/٣٠"); }, 5000))
      << counted().toStdString();
  keys(QStringLiteral("rip to"));  // the space becomes a dash
  EXPECT_TRUE(waitFor([&] { return counted() == QString::fromUtf8("٧/٣٠"); }, 5000))
      << counted().toStdString();
  EXPECT_EQ(field->property("text").toString(), QStringLiteral("trip-to"));
  shot("tag_counter");
  key(Qt::Key_Backspace);
  key(Qt::Key_Backspace);
  key(Qt::Key_Backspace);
  EXPECT_TRUE(waitFor([&] { return counted() == QString::fromUtf8("٤/٣٠"); }, 5000))
      << counted().toStdString();
  // Submitted, the tag becomes a chip and the counter starts again at nought.
  key(Qt::Key_Return);
  EXPECT_TRUE(waitForNamed("chip_trip", section));
  EXPECT_TRUE(waitFor([&] { return counted() == QString::fromUtf8("٠/٣٠"); }, 5000))
      << counted().toStdString();
  QTest::qWait(400);  // the chip's entrance
  shot("tag_chip");
}

void RtlTextJourney::onboard(const QString& email, bool arabic) {
  QQuickItem* welcome = waitForPage("WelcomePage", 2000);
  ASSERT_TRUE(welcome);
  checkHeading(welcome, "welcomeHeading", arabic);
  shot("welcome");
  click(waitForNamed("signInLink", welcome));

  QQuickItem* signIn = waitForPage("SignInPage");
  ASSERT_TRUE(signIn);
  click(waitForNamed("actionSwitch", signIn));
  ASSERT_TRUE(waitForNamed("confirmField", signIn)) << "no registration form";
  checkHeading(signIn, "outline", arabic);
  shot("sign_up");
  fillSignUp(signIn, email);
  click(named("submitButton", signIn));

  QQuickItem* verify = waitForPage("VerifyEmailPage");
  ASSERT_TRUE(verify);
  const std::optional<testing::OobCode> code = waitForMail(email, "VERIFY_EMAIL");
  ASSERT_TRUE(code);
  checkHeading(verify, "verifyHeading", arabic);
  shot("verify_email");
  cloud().auth.applyOobCode(code->oobCode);
  click(waitForNamed("nextButton", verify));

  QQuickItem* setup = waitForPage("SetupPage");
  ASSERT_TRUE(setup);
  checkHeading(setup, "setupHeading", arabic);
  shot("setup");
  type(waitForNamed("nameField", setup), QStringLiteral("Lin"));
  click(named("locationField", setup));
  QQuickItem* lisbon = searchFor(QStringLiteral("Lisbon"), QStringLiteral("Lisbon"));
  ASSERT_TRUE(lisbon);
  click(lisbon);
  ASSERT_TRUE(waitFor([&] { return named("locationSearchView") == nullptr; }))
      << "the location search stayed open";
  click(waitForNamed("setupNextButton", setup));

  // The demo, each step by the gesture its hint asks for: the own card's slider, the place's
  // slider, the own clock's picker opened and closed.
  QQuickItem* demo = waitForPage("DemoPage", 600);
  ASSERT_TRUE(demo);
  checkHeading(demo, "demoHeading", arabic);
  shot("demo");
  const auto step = [&] { return demo->property("step").toInt(); };
  for (const char* card : {"myEntityCard", "placeEntityCard"}) {
    const int before = step();
    QQuickItem* slider =
        find([](QQuickItem* i) { return i->inherits("meridale::SunlightSliderItem"); },
             named(QString::fromLatin1(card), demo));
    ASSERT_TRUE(slider) << "no slider on " << card;
    drag(slider, QPointF(slider->width() / 4, 0), 16);
    ASSERT_TRUE(waitFor([&] { return step() != before; }, 10000))
        << "the slider of " << card << " did not take the drag";
  }
  const int before = step();
  click(named(QStringLiteral("clockArea"), named(QStringLiteral("myEntityCard"), demo)));
  ASSERT_TRUE(waitForType("TazelDateTimePicker", nullptr, 10000)) << "no picker";
  QTest::qWait(600);
  clickAt(QPointF(window()->width() / 2.0, 60));
  ASSERT_TRUE(waitFor([&] { return step() != before; }, 10000)) << "the clock step did not end";
  QTest::qWait(400);
  click(named(QStringLiteral("demoNextButton"), demo));

  QQuickItem* tray = waitForPage("SystemTrayPage", 1200);
  ASSERT_TRUE(tray);
  checkHeading(tray, "trayHeading", arabic);
  shot("tray_step");
  click(waitForNamed("trayGhost", tray));
  ASSERT_TRUE(waitForPage("HomePageWrapper", 1500));
}

TEST_F(RtlTextJourney, TheTagCounterCountsInArabicDigits) {
  typesTagsInArabic(false);
}

TEST_F(RtlTextJourney, TheTagCounterCountsInArabicDigitsInTheLightTheme) {
  typesTagsInArabic(true);
}

// A first run in English: every onboarding heading is spaced letter by letter.
TEST_F(RtlTextJourney, OnboardingHeadingsAreSpacedInEnglish) {
  seedServerConfig();
  startProgram();
  ASSERT_FALSE(HasFatalFailure());
  onboard(QStringLiteral("lin@example.com"), false);
}

// A first run where the user picks Arabic on the welcome page: every onboarding heading keeps
// Arabic's letters joined, and so does every other Arabic text on those pages.
TEST_F(RtlTextJourney, OnboardingHeadingsKeepArabicLettersJoined) {
  QQuickItem* welcome = startOnWelcome(2000);
  ASSERT_TRUE(welcome);
  checkHeading(welcome, "welcomeHeading", false);
  click(waitForNamed("languageButton", welcome));
  pickLanguage(QStringLiteral("ar"), QStringLiteral("arabic"));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("languageList")) == nullptr; }));
  ASSERT_TRUE(waitFor([] { return QGuiApplication::layoutDirection() == Qt::RightToLeft; }));
  onboard(QStringLiteral("lin@example.com"), true);
}

}  // namespace
}  // namespace meridale::journeys
