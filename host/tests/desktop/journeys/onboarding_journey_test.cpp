#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <box_store/box_store.h>

#include "journey.h"

namespace meridale::journeys {
namespace {

class OnboardingJourney : public Journey {
 protected:
  // From the welcome page: over to registration, the fields typed, the consent ticked, register;
  // then the one verification mail's link followed and Next.
  void registerAndVerify(const QString& email);
  // Set-up: the name typed and a location found by `query` and picked by its tile's `title`.
  void setUp(const QString& name, const QString& query, const QString& title);
  // The demo's steps, each by the gesture its hint asks for: the own card's slider, the place's
  // slider, the own clock's picker opened and closed, then Next.
  void walkThroughDemo(QQuickItem* demo);
  // The demo, then the tray step skipped: home.
  void finishOnboarding();
};

void OnboardingJourney::registerAndVerify(const QString& email) {
  QQuickItem* welcome = waitForPage("WelcomePage", 2000);
  ASSERT_TRUE(welcome);
  shot("welcome");
  click(waitForNamed("signInLink", welcome));

  QQuickItem* signIn = waitForPage("SignInPage");
  ASSERT_TRUE(signIn);
  // The sky's sun has turned orange and moved under the form.
  QQuickItem* sun = named("onboardingSun");
  ASSERT_TRUE(sun);
  EXPECT_TRUE(
      waitFor([&] { return sun->property("color").value<QColor>().rgba() == 0xFFFF9544; }, 5000))
      << sun->property("color").value<QColor>().name().toStdString();
  click(waitForNamed("actionSwitch", signIn));
  ASSERT_TRUE(waitForNamed("confirmField", signIn)) << "no registration form";
  fillSignUp(signIn, email);
  QQuickItem* consentBox = named("consentBox", signIn);
  ASSERT_TRUE(consentBox);
  EXPECT_TRUE(consentBox->parentItem()->property("checked").toBool());
  shot("sign_in");
  click(named("submitButton", signIn));

  // Verification: one mail went out; following its link turns the page to Next.
  QQuickItem* verify = waitForPage("VerifyEmailPage");
  ASSERT_TRUE(verify);
  const std::optional<testing::OobCode> code = waitForMail(email, "VERIFY_EMAIL");
  ASSERT_TRUE(code);
  shot("verify_email");
  int verifyMails = 0;
  for (const auto& sent : cloud().auth.oobCodes())
    verifyMails += sent.requestType == "VERIFY_EMAIL";
  EXPECT_EQ(verifyMails, 1);
  cloud().auth.applyOobCode(code->oobCode);
  click(waitForNamed("nextButton", verify));
}

void OnboardingJourney::setUp(const QString& name, const QString& query, const QString& title) {
  // The tray step's guard sends a user without an own card here.
  QQuickItem* setup = waitForPage("SetupPage");
  ASSERT_TRUE(setup);
  type(waitForNamed("nameField", setup), name);
  click(named("locationField", setup));
  QQuickItem* tile = searchFor(query, title);
  shot("search");
  ASSERT_TRUE(tile);
  click(tile);
  EXPECT_TRUE(waitFor([&] { return named("locationSearchView") == nullptr; }))
      << "the location search stayed open";
  QQuickItem* autoDetect = waitForNamed("autoDetectTile", setup);
  ASSERT_TRUE(autoDetect);
  // Off: the place picked is where the user is shown.
  EXPECT_FALSE(autoDetect->property("value").toBool());
  shot("setup");
  click(named("setupNextButton", setup));
}

void OnboardingJourney::finishOnboarding() {
  QQuickItem* demo = waitForPage("DemoPage", 600);
  ASSERT_TRUE(demo);
  shot("demo");
  walkThroughDemo(demo);
  ASSERT_FALSE(HasFatalFailure());
  // The tray step: skipped, on to home.
  QQuickItem* tray = waitForPage("SystemTrayPage", 1200);
  ASSERT_TRUE(tray);
  shot("tray_step");
  click(waitForNamed("trayGhost", tray));
  ASSERT_TRUE(waitForPage("HomePageWrapper", 1500));
}

// The first run on a local cloud that has only what tools/cloud/emulators writes when it starts
// (the state scripts/run starts in): straight to the welcome page, a place found by its name,
// the own card where the user put it.
TEST_F(OnboardingJourney, FirstRunFromAnEmptyLocalCloudReachesHome) {
  seedServerConfig();
  startProgram();
  ASSERT_FALSE(HasFatalFailure());
  registerAndVerify(QStringLiteral("lin@example.com"));
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_FALSE(ofType("InternetRequiredPage"));

  setUp(QStringLiteral("Lin"), QStringLiteral("Lisbon"), QStringLiteral("Lisbon"));
  ASSERT_FALSE(HasFatalFailure());
  finishOnboarding();
  ASSERT_FALSE(HasFatalFailure());
  shot("home");

  // The own card shows the place picked, not the device's zone.
  QQuickItem* mine = waitForType("MyView");
  ASSERT_TRUE(mine);
  EXPECT_TRUE(waitForText(QStringLiteral("Lin"), mine));
  EXPECT_TRUE(find(
      [](QQuickItem* item) {
        return item->property("text").toString().contains(QStringLiteral("Lisbon"));
      },
      mine))
      << "the own card does not show Lisbon";
  const auto entities = readCollection("entities");
  ASSERT_EQ(entities.size(), 1u);
  EXPECT_NE(entities.begin()->second.dump().find("Europe/Lisbon"), std::string::npos)
      << entities.begin()->second.dump();
}

// Before the server configuration exists the first run waits on the internet-required page and
// goes on by itself once it arrives; then registration, verification and set-up lead home once.
TEST_F(OnboardingJourney, ANewUserRegistersVerifiesSetsUpAndReachesHomeOnce) {
  startProgram();
  ASSERT_FALSE(HasFatalFailure());

  ASSERT_TRUE(waitForPage("InternetRequiredPage", 0));
  shot("internet_required");
  seedServerConfig();
  // The document's arrival leads on by itself: the offline notice's "Try again" is never needed.
  ASSERT_TRUE(waitFor([&] { return ofType("WelcomePage") != nullptr; }))
      << "the configuration's arrival did not lead on by itself";

  const QString email = QStringLiteral("ada@example.com");
  registerAndVerify(email);
  ASSERT_FALSE(HasFatalFailure());
  setUp(QStringLiteral("Ada"), QStringLiteral("Asia/Tokyo"), QStringLiteral("Asia/Tokyo"));
  ASSERT_FALSE(HasFatalFailure());
  finishOnboarding();
  ASSERT_FALSE(HasFatalFailure());
  // A new user has nobody listed yet: the empty home.
  ASSERT_TRUE(waitForNamed("homeEmptyState"));
  shot("home");

  // In the cloud: the account with the consent as ticked and the typed name, the own card.
  const auto accounts = readCollection("accounts");
  ASSERT_EQ(accounts.size(), 1u);
  const auto& [uid, account] = *accounts.begin();
  EXPECT_EQ(account.value("email", ""), email.toStdString());
  EXPECT_EQ(account.value("name", ""), "Ada");
  EXPECT_TRUE(account.value("receivePromotionalMedia", false));
  EXPECT_TRUE(account.value("isEarlyAccessUser", false));
  const auto entities = readCollection("entities");
  ASSERT_EQ(entities.count(uid), 1u);
  EXPECT_EQ(entities.at(uid).value("name", ""), "Ada");
  EXPECT_NE(entities.at(uid).dump().find("Asia/Tokyo"), std::string::npos)
      << entities.at(uid).dump();

  // Home once: it stays, with one home page in the stacks.
  QTest::qWait(2000);
  EXPECT_EQ(allOfType("HomePageWrapper").size(), 1u);
  EXPECT_FALSE(ofType("SetupPage"));
  EXPECT_FALSE(ofType("SystemTrayPage"));
}

// An earlier installation kept the box store in ~/Documents/Meridale: the first start moves it
// to the data folder the other stores use, and every preference in it comes along.
TEST_F(OnboardingJourney, AnEarlierInstallationsPreferencesMoveToTheDataFolder) {
  const QString earlier = homePath() + QStringLiteral("/Documents/Meridale/boxes.sqlite");
  const QString now = homePath() + QStringLiteral("/.local/share/Meridale/boxes.sqlite");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(earlier).absolutePath()));
  {
    auto boxes = BoxStore::open(earlier);
    boxes->openBox("settings").put("use_24_hour_format", true);
    boxes->openBox("general").put("kept_from_before", "yes");
  }
  const JourneyUser user = reachHome();
  ASSERT_FALSE(HasFatalFailure());
  shot("home_24_hour");
  // The clock in 24 hours, as set before: no AM or PM on the own card.
  QQuickItem* mine = waitForType("MyView");
  ASSERT_TRUE(mine);
  EXPECT_FALSE(find(
      [](QQuickItem* item) {
        const QString text = item->property("text").toString();
        return text.contains(QStringLiteral("AM")) || text.contains(QStringLiteral("PM"));
      },
      mine))
      << "the own card's clock is not in 24 hours";
  stopProgram();

  EXPECT_FALSE(QFileInfo::exists(earlier));
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(earlier).absolutePath())) << "the empty folder stayed";
  ASSERT_TRUE(QFileInfo::exists(now));
  auto boxes = BoxStore::open(now);
  EXPECT_TRUE(boxes->openBox("settings").getBool("use_24_hour_format", false));
  EXPECT_EQ(boxes->openBox("general").getString("kept_from_before"), "yes");
}

void OnboardingJourney::walkThroughDemo(QQuickItem* demo) {
  const auto step = [&] { return demo->property("step").toInt(); };
  const auto slide = [&](const char* card) {
    QQuickItem* item = named(QString::fromLatin1(card), demo);
    ASSERT_TRUE(item) << card;
    QQuickItem* slider =
        find([](QQuickItem* i) { return i->inherits("meridale::SunlightSliderItem"); }, item);
    ASSERT_TRUE(slider) << "no slider on " << card;
    drag(slider, QPointF(slider->width() / 4, 0), 16);
  };
  // Mine, then the city.
  for (const char* card : {"myEntityCard", "placeEntityCard"}) {
    const int before = step();
    slide(card);
    ASSERT_TRUE(waitFor([&] { return step() != before; }, 10000))
        << "the slider of " << card << " did not take the drag";
  }
  // The clock: the own clock's picker, opened by a click on the clock and closed again by a
  // click on the barrier above it.
  const int before = step();
  QQuickItem* mine = named(QStringLiteral("myEntityCard"), demo);
  ASSERT_TRUE(mine);
  click(named(QStringLiteral("clockArea"), mine));
  QQuickItem* picker = waitForType("TazelDateTimePicker", nullptr, 10000);
  ASSERT_TRUE(picker) << "the own clock opened no picker";
  QTest::qWait(600);
  shot("demo_clock_picker");
  clickAt(QPointF(window()->width() / 2.0, 60));
  ASSERT_TRUE(waitFor([&] { return step() != before; }, 10000)) << "the clock step did not end";
  QTest::qWait(400);
  click(named(QStringLiteral("demoNextButton"), demo));
}

}  // namespace
}  // namespace meridale::journeys
