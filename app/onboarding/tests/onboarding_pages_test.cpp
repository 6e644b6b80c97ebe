#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QKeySequence>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <core/location/timezone_model.h>
#include <services/timer_source.h>
#include <test_support/run_task.h>

#include "day_cycle_clock.h"
#include "fake_onboarding_store.h"
#include "onboarding/onboarding_flows.h"
#include "onboarding_page_states.h"
#include "qml_testing/qml_window.h"
#include "search/location_value.h"
#include "sky_shell_background_state.h"

namespace meridale {
namespace {

using ::testing::ElementsAre;
using testing::FakeOnboardingStore;
using testing::runTask;

// The pages' context over a fake store; the services the test leaves out stay out.
class OnboardingPagesTest : public ::testing::Test {
 protected:
  OnboardingPagesTest() {
    services.store = [this] { return store; };
    install();
  }
  ~OnboardingPagesTest() override { OnboardingContext::instance()->setServices({}); }
  void install() { OnboardingContext::instance()->setServices(services); }
  QStringList routes(const QSignalSpy& spy) {
    QStringList out;
    for (const auto& call : spy) out << call.at(0).toString();
    return out;
  }

  std::shared_ptr<FakeOnboardingStore> store = std::make_shared<FakeOnboardingStore>();
  OnboardingContext::Services services;
  std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
};

TEST_F(OnboardingPagesTest, InternetRequiredProceedsOnceWhicheverWayTheConfigurationComes) {
  bool configs = false;
  int fetches = 0;
  services.hasServerConfigs = [&] { return configs; };
  services.fetchConfigsOnce = [&]() -> QCoro::Task<bool> {
    ++fetches;
    co_await timers->delay(std::chrono::seconds(1));
    configs = true;
    OnboardingContext::instance()->notifyServerConfigsChanged();
    co_return true;
  };
  install();

  InternetRequiredState page;
  QSignalSpy navigate(&page, &InternetRequiredState::navigate);
  EXPECT_FALSE(page.start());
  page.splashElapsed();
  EXPECT_TRUE(page.showOfflineNotice());

  // Two quick presses: one fetch.
  page.retry();
  page.retry();
  EXPECT_TRUE(page.isRetrying());
  EXPECT_EQ(fetches, 1);
  timers->advance(std::chrono::seconds(1));
  EXPECT_FALSE(page.isRetrying());
  // The change notification and the fetch's answer both proceed: one navigation.
  EXPECT_EQ(routes(navigate), QStringList{"/welcome"});
}

TEST_F(OnboardingPagesTest, InternetRequiredFollowsTheConfigurationAndStopsWhenLeft) {
  bool configs = false;
  services.hasServerConfigs = [&] { return configs; };
  install();
  {
    // A configuration 2 s in: on without ever showing the notice.
    InternetRequiredState page;
    QSignalSpy navigate(&page, &InternetRequiredState::navigate);
    page.start();
    configs = true;
    OnboardingContext::instance()->notifyServerConfigsChanged();
    EXPECT_EQ(routes(navigate), QStringList{"/welcome"});
    EXPECT_FALSE(page.showOfflineNotice());
  }
  {
    // Already known: the page says so and proceeds after its first frame.
    InternetRequiredState page;
    EXPECT_TRUE(page.start());
  }
  {
    // Left before the splash ended: nothing happens any more.
    configs = false;
    InternetRequiredState page;
    QSignalSpy navigate(&page, &InternetRequiredState::navigate);
    page.start();
    page.dispose();
    page.splashElapsed();
    configs = true;
    OnboardingContext::instance()->notifyServerConfigsChanged();
    EXPECT_FALSE(page.showOfflineNotice());
    EXPECT_TRUE(navigate.isEmpty());
  }
}

TEST_F(OnboardingPagesTest, TrayStepSerialisesMovesAndSwitchesTheSky) {
  bool tray = false;
  int toggles = 0;
  bool failNext = false;
  bool answered = false;
  services.trayMode = [&] { return tray; };
  services.markTrayStepAnswered = [&] { answered = true; };
  services.toggleSystemTray = [&](bool show) -> QCoro::Task<void> {
    ++toggles;
    co_await timers->delay(std::chrono::milliseconds(300));
    if (failNext) throw std::runtime_error("window manager gone");
    tray = show;
  };
  install();

  // The page inside an item that carries the sky's state, as under the shell.
  QQuickItem shell;
  auto* sky = new SkyShellBackgroundState(&shell);
  sky->setRouterState("/accessibility", "/accessibility", {});
  sky->setUp();
  QQuickItem pageItem(&shell);

  SystemTrayStepState page;
  QSignalSpy navigate(&page, &SystemTrayStepState::navigate);
  EXPECT_FALSE(page.start());
  EXPECT_EQ(page.message(), "Would you like to move the app to the Taskbar Mode for quick access?");

  page.setTrayMode(true, &pageItem);
  page.setTrayMode(false, &pageItem);  // ignored while the first runs
  EXPECT_TRUE(page.busy());
  EXPECT_TRUE(sky->accessibilityAlt());
  EXPECT_EQ(sky->hour(), 17);
  timers->advance(std::chrono::milliseconds(300));
  EXPECT_EQ(toggles, 1);
  EXPECT_FALSE(page.busy());
  EXPECT_TRUE(page.inTrayMode());
  EXPECT_EQ(page.message(),
            "The app now lives in the Taskbar Mode. Click its icon any time to bring it back.");
  EXPECT_THAT(store->events, ElementsAre("screen_view:SystemTrayPage", "system_tray_enabled"));

  page.setTrayMode(false, &pageItem);
  timers->advance(std::chrono::milliseconds(300));
  EXPECT_FALSE(page.inTrayMode());
  EXPECT_EQ(sky->hour(), 15);
  EXPECT_EQ(page.message(),
            "The app is back where it was. You can move it to the Taskbar Mode any time.");

  // A failed move keeps the labels; the sky has switched already.
  failNext = true;
  page.setTrayMode(true, &pageItem);
  timers->advance(std::chrono::milliseconds(300));
  EXPECT_FALSE(page.inTrayMode());
  EXPECT_FALSE(page.busy());
  EXPECT_TRUE(sky->accessibilityAlt());

  // Next: home for a user who is set up, set-up otherwise; the step counts as answered once
  // it leads home.
  page.next();
  EXPECT_FALSE(answered);
  store->storedAccount = Account(Account::Fields{.id = "u"});
  store->storedUser = setupEntity(std::nullopt, "u", std::make_shared<TimezoneModel>("UTC"), {});
  page.next();
  EXPECT_EQ(routes(navigate), (QStringList{"/setup", "/home"}));
  EXPECT_TRUE(answered);
}

// A returning, set-up user's sign-in offers the tray step until it was answered on this desktop.
TEST_F(OnboardingPagesTest, SignInOffersTheTrayStepUntilItWasAnswered) {
  for (const bool answered : {false, true}) {
    store->cloud = CloudUserInfo{.uid = "u", .email = "ada@example.com", .emailVerified = true};
    store->storedAccount = Account(Account::Fields{.id = "u"});
    store->storedUser = setupEntity(std::nullopt, "u", std::make_shared<TimezoneModel>("UTC"), {});
    services.trayStepAnswered = [answered] { return answered; };
    install();
    SignInPageState page;
    QSignalSpy navigate(&page, &SignInPageState::navigate);
    page.report(SignInPageState::SignedIn, {}, false);
    timers->advance(std::chrono::seconds(1));
    EXPECT_FALSE(page.completing());
    EXPECT_EQ(routes(navigate), QStringList{answered ? "/home" : "/accessibility"}) << answered;
  }
}

TEST_F(OnboardingPagesTest, TrayStepOpenedInTrayModeShowsTheMovedState) {
  services.trayMode = [] { return true; };
  install();
  SystemTrayStepState page;
  EXPECT_TRUE(page.start());
  EXPECT_TRUE(page.hasAnswered());
  EXPECT_TRUE(page.inTrayMode());
  // Without a sky around the page the switch is only logged.
  QQuickItem alone;
  page.switchSky(&alone, true);
}

// A failed sign-in is told by the form's error line alone; a failed registration also says
// what failed.
TEST_F(OnboardingPagesTest, SignInFailuresAreToldOnceAndRegistrationFailuresSayWhatFailed) {
  SignInPageState page;
  QSignalSpy snack(&page, &SignInPageState::snack);
  EXPECT_FALSE(page.consent());  // consent is never assumed
  page.report(SignInPageState::SigningIn, {}, false);
  EXPECT_TRUE(page.signingIn());
  page.report(SignInPageState::Failed, "Wrong password.", false);
  page.report(SignInPageState::Failed, "Network error.", true);
  EXPECT_FALSE(page.signingIn());
  EXPECT_EQ(routes(snack), (QStringList{"Failed to register your account. Network error."}));
  // A cancelled sign-in shows nothing.
  page.report(SignInPageState::Idle, {}, false);
  EXPECT_EQ(snack.size(), 1);
}

TEST_F(OnboardingPagesTest, SignInSuccessRunsNextOnceAndTakesTheTickedConsent) {
  store->cloud = CloudUserInfo{.uid = "uid-1", .email = "ada@example.com", .emailVerified = true};
  store->slow = timers;
  SignInPageState page;
  QSignalSpy navigate(&page, &SignInPageState::navigate);
  page.toggleConsent();
  page.report(SignInPageState::UserCreated, {}, true);
  EXPECT_TRUE(page.completing());
  page.report(SignInPageState::SignedIn, {}, true);  // while completing: dropped
  EXPECT_FALSE(page.forgotPassword());
  EXPECT_FALSE(page.canGoBack());
  timers->advance(std::chrono::seconds(1));
  EXPECT_FALSE(page.completing());
  EXPECT_EQ(routes(navigate), QStringList{"/setup"});
  ASSERT_EQ(store->writtenAccounts.size(), 1u);
  EXPECT_TRUE(store->writtenAccounts[0].receivePromotionalMedia());
  EXPECT_THAT(store->events, ElementsAre("account_registered"));
}

TEST_F(OnboardingPagesTest, SetupNeedsALocationAndGoesBackAsTheSessionAllows) {
  store->authenticated = false;
  store->session = SetupSessionReady{"anon", true};
  SetupPageState page;
  QSignalSpy navigate(&page, &SetupPageState::navigate);
  QSignalSpy snack(&page, &SetupPageState::snack);
  QSignalSpy pop(&page, &SetupPageState::pop);

  runTask(page.runSave("Ada"));
  EXPECT_EQ(routes(snack), QStringList{"Please select a time zone"});
  page.setLocation(QVariant::fromValue(LocationValue(std::make_shared<TimezoneModel>("UTC"))));
  EXPECT_TRUE(page.hasLocation());
  runTask(page.runSave("Ada"));
  EXPECT_EQ(routes(navigate), QStringList{"/demo"});

  // A time-out of the anonymous sign-in.
  store->session = SetupSessionFailed{SetupSessionFailure::signInUnreachable};
  runTask(page.runSave(""));
  EXPECT_EQ(snack.last().at(0).toString(),
            "Could not reach the sign-in server. Check your connection and try again.");

  // Back: an anonymous session stays; a registered user is signed out.
  store->cloud = CloudUserInfo{.uid = "anon", .isAnonymous = true};
  runTask(page.runGoBack(true));
  EXPECT_EQ(pop.size(), 1);
  runTask(page.runGoBack(false));
  EXPECT_EQ(navigate.last().at(0).toString(), "/welcome");
  store->cloud = CloudUserInfo{.uid = "u", .email = "ada@example.com"};
  runTask(page.runGoBack(true));
  EXPECT_EQ(store->calls.back(), "signOut");
}

// The "Go Back" tab is its page's back control: Escape and Alt+Left run its action once, and a
// page whose tab is hidden (no page to go back to) leaves the keys alone.
TEST_F(OnboardingPagesTest, EscapeAndAltLeftOnAPageRunItsGoBackTab) {
  testing::QmlWindow view({400, 600});
  QQuickItem* root = view.load(R"(Item {
  width: 400; height: 600
  property int backs: 0
  property alias tab: tab
  Item {
    id: pages
    anchors.fill: parent
    Item {
      anchors.fill: parent
      NavigatorKeyboard { page: page }
      Item {
        id: page
        anchors.fill: parent
        OnboardingBackTab { id: tab; action: () => backs++ }
      }
    }
  }
})");
  ASSERT_TRUE(root);
  view.window.requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view.window));
  const struct {
    bool shown;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int backs;
  } cases[] = {{true, Qt::Key_Escape, Qt::NoModifier, 1},
               {true, Qt::Key_Left, Qt::AltModifier, 1},
               {true, Qt::Key_Right, Qt::AltModifier, 0},
               {false, Qt::Key_Escape, Qt::NoModifier, 0},
               {false, Qt::Key_Left, Qt::AltModifier, 0}};
  for (const auto& c : cases) {
    root->property("tab").value<QQuickItem*>()->setVisible(c.shown);
    const int before = root->property("backs").toInt();
    QTest::keyClick(&view.window, c.key, c.modifiers);
    EXPECT_EQ(root->property("backs").toInt() - before, c.backs)
        << QKeySequence(c.key | c.modifiers).toString().toStdString()
        << (c.shown ? "" : " with the tab hidden");
  }
}

// The welcome band's clock moves on by the time between its steps, a late step by a tenth of a
// second at most; the page's own test holds its day fractions.
TEST(DayCycleClockTest, AddsUpItsStepsAndCountsALateOneShort) {
  DayCycleClock clock;
  QSignalSpy moved(&clock, &DayCycleClock::elapsedChanged);
  // Steps add up; a late one counts a tenth of a second at most, and none goes back.
  for (int i = 0; i < 60; ++i) clock.advance(66);
  clock.advance(5000);
  clock.advance(-300);
  EXPECT_DOUBLE_EQ(clock.elapsed(), 60 * 66 + 100);
  EXPECT_DOUBLE_EQ(clock.fraction(), 4060 / 8000.0);
  EXPECT_EQ(moved.count(), 61);
}

TEST(DayCycleClockTest, StepsWhileRunningAndKeepsItsTimeWhenStopped) {
  DayCycleClock clock;
  clock.setInterval(10);
  QSignalSpy moved(&clock, &DayCycleClock::elapsedChanged);
  clock.setRunning(true);
  ASSERT_TRUE(moved.wait(2000));
  EXPECT_GT(clock.elapsed(), 0);
  clock.setRunning(false);
  const double kept = clock.elapsed();
  QTest::qWait(50);
  EXPECT_EQ(clock.elapsed(), kept);
}

}  // namespace
}  // namespace meridale
