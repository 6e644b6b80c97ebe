/*
 * Runs the onboarding demo page in a real window with mouse input and follows its steps: mine,
 * city, clock, done. Sliding the own card leads to city, sliding the place card to clock, and
 * closing the own clock's picker to done, after which the next button works. The fixture supplies
 * the page's services as lambdas that record into its own members, so tests can compare what was
 * logged and marked. The pending flag lives in an in-memory box and is cleared by next, not by
 * reaching the last step.
 */
#include <QJSValue>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <account/demo_tour.h>
#include <box_store/box.h>
#include <box_store/box_store.h>
#include <core/location/timezone_model.h>

#include "clock_widget_state.h"
#include "demo_page_state.h"
#include "entity_card_state.h"
#include "qml_testing/qml_window.h"
#include "qml_testing/test_view_scope.h"
#include "sunlight_slider_item.h"

namespace meridale {
namespace {

// The demo page in a window over fake services: a user in Berlin, first draws everywhere.
class DemoPageTest : public ::testing::Test {
 protected:
  // Services must be provided before the page is loaded, because the page is built on top of them.
  // The lambdas capture the fixture, which therefore has to outlive the page.
  void SetUp() override {
    settings = &boxes->openBox("settings");
    general = &boxes->openBox("general");
    // Starts from the inert set and swaps in only the settings box.
    TimeViewServices views = testing::inertTimeViewServices();
    views.settings = settings;
    testing::testViewScope().provide(std::move(views));
    DemoTour::Services services;
    services.user = [] {
      Privacy privacy;
      privacy.owner = "u1";
      Entity::Fields fields;
      // The tests recognise the own card by this id when they compare focalEntityId().
      fields.id = "u1";
      fields.name = "Ada";
      fields.userLocation = std::make_shared<const TimezoneModel>("Europe/Berlin", 52.5, 13.4);
      return std::optional<Entity>(Entity(std::move(privacy), std::move(fields)));
    };
    services.general = [this] { return general; };
    services.markSignAsShown = [this](const std::string& id) { shown.push_back(id); };
    services.logEvent = [this](const std::string& name) { events.push_back(name); };
    // Already finished, so nothing in the page has to wait for the signs.
    services.signsInitialized = [] { return QtFuture::makeReadyFuture(); };
    services.logScreenView = [](const std::string&, const std::string&) {};
    // Taking the first choice each time makes the cast the same on every run.
    services.draw = [](int) { return 0; };
    testing::testViewScope().provide(DemoViewServices{std::move(services)});

    root = ui.loadType("DemoPage");
    ASSERT_NE(root, nullptr);
    state = root->property("pageState").value<DemoPageState*>();
    ASSERT_NE(state, nullptr);
  }
  void TearDown() override {
    // The page goes first, while the services it was built with are still provided.
    ui.clear();
    testing::restoreInertViewServices();
  }

  QQuickItem* item(const char* name) const {
    // Returns null for an unknown name, and most helpers below use the result unchecked, so a
    // renamed QML object shows up as a crash rather than a failed expectation.
    return root->findChild<QQuickItem*>(QString::fromLatin1(name));
  }
  // The wrapper's hints and input blocker.
  bool nudging(const char* card) const { return item(card)->property("active").toBool(); }
  bool blocked(const char* card) const {
    return item(card)->findChild<QQuickItem*>(QStringLiteral("inputBlocker"))->isVisible();
  }
  // Whether the hint that holds this hand runs (the drag hand itself rests between sweeps).
  bool handShown(const char* card, const char* hand) const {
    auto* found = item(card)->findChild<QQuickItem*>(QString::fromLatin1(hand));
    // The hand's own visibility would flicker with the animation, so the active flag of its
    // parent, the hint, is read instead.
    return found && found->parentItem()->property("active").toBool();
  }
  // A drag along the lower edge of the card's slider, below the header's names and clock.
  void dragSlider(const char* card) {
    // Takes the name of an entity card such as "myEntityCard", which has the slider property,
    // while nudging(), blocked() and handShown() take its wrapper, such as "myCard".
    auto* slider = item(card)->property("slider").value<QQuickItem*>();
    // A failure here ends only this helper; the calling test carries on.
    ASSERT_NE(slider, nullptr);
    const double y = slider->height() - 6;
    const QPoint from = slider->mapToScene(QPointF(slider->width() * 0.4, y)).toPoint();
    const QPoint to = slider->mapToScene(QPointF(slider->width() * 0.6, y)).toPoint();
    QTest::mousePress(&ui.window, Qt::LeftButton, {}, from);
    // Five moves of a fifth each, so the slider sees a drag and not a jump. On a slider 300 wide
    // the pointer goes from 120 to 180 in steps of 12, and the last move lands exactly on the
    // release point.
    for (int i = 1; i <= 5; ++i) QTest::mouseMove(&ui.window, from + (to - from) * i / 5);
    QTest::mouseRelease(&ui.window, Qt::LeftButton, {}, to);
  }
  std::string step() const { return state->stepName().toStdString(); }
  bool nextEnabled() const { return item("demoNextButton")->property("active").toBool(); }

  // Owns the two boxes that the raw pointers below refer to. Being declared before the window, it
  // is also destroyed after it.
  std::unique_ptr<BoxStore> boxes = BoxStore::inMemory();
  Box* settings = nullptr;
  Box* general = nullptr;
  std::vector<std::string> shown;
  std::vector<std::string> events;
  testing::QmlWindow ui{QSize(420, 820)};
  QQuickItem* root = nullptr;
  DemoPageState* state = nullptr;
};

TEST_F(DemoPageTest, EachStepHintsItsCardTakesInputOnlyWhereItMayAndNextLeadsOn) {
  EXPECT_TRUE(isOnboardingDemoPending(*general));
  EXPECT_EQ(step(), "DemoStep.mine");
  EXPECT_TRUE(nudging("myCard"));
  EXPECT_TRUE(handShown("myCard", "slider-drag-hint-hand"));
  EXPECT_FALSE(nudging("placeCard"));
  EXPECT_TRUE(blocked("personCard"));
  EXPECT_TRUE(blocked("placeCard"));
  EXPECT_FALSE(blocked("myCard"));
  EXPECT_FALSE(nextEnabled());

  // The place's slider takes nothing yet; the own one moves all three cards.
  dragSlider("placeEntityCard");
  // The mouse events were sent all the same; the blocker kept them from the slider, so the shared
  // instant is untouched.
  EXPECT_FALSE(state->controls()->isCustom());
  EXPECT_EQ(step(), "DemoStep.mine");
  dragSlider("myEntityCard");
  EXPECT_TRUE(state->controls()->isCustom());
  EXPECT_EQ(state->controls()->focalEntityId(), "u1");
  EXPECT_EQ(step(), "DemoStep.city");
  EXPECT_FALSE(nudging("myCard"));
  EXPECT_TRUE(nudging("placeCard"));
  EXPECT_TRUE(blocked("myCard"));
  EXPECT_FALSE(blocked("placeCard"));

  // The person's slider moves the instant but completes nothing.
  dragSlider("personEntityCard");
  // The drag got through, so the person's card, blocked in the first step, accepts input by now.
  EXPECT_EQ(state->controls()->focalEntityId(), "onboarding-demo-person");
  EXPECT_EQ(step(), "DemoStep.city");
  dragSlider("placeEntityCard");
  EXPECT_EQ(state->controls()->focalEntityId(), "onboarding-demo-place");
  EXPECT_EQ(step(), "DemoStep.clock");
  EXPECT_TRUE(handShown("myCard", "clock-tap-hint-hand"));
  EXPECT_FALSE(handShown("myCard", "slider-drag-hint-hand"));
  EXPECT_FALSE(blocked("myCard"));

  // The own slider again: same step. The picker of the own clock closing ends the demo.
  dragSlider("myEntityCard");
  EXPECT_EQ(step(), "DemoStep.clock");
  EXPECT_FALSE(nextEnabled());
  // Calls the callback the card runs when its time picker closes, without opening a picker.
  item("myEntityCard")->property("timePickerDismissed").value<QJSValue>().call();
  EXPECT_EQ(step(), "DemoStep.done");
  EXPECT_FALSE(handShown("myCard", "clock-tap-hint-hand"));
  EXPECT_TRUE(nextEnabled());
  // Reaching the last step is not enough: the demo stays pending until next is pressed.
  EXPECT_TRUE(isOnboardingDemoPending(*general));

  QSignalSpy navigate(state, &DemoPageState::navigate);
  auto* next = item("demoNextButton");
  QTest::mouseClick(&ui.window, Qt::LeftButton, {},
                    next->mapToScene(QPointF(next->width() / 2, next->height() / 2)).toPoint());
  // The signal may have come during the click already. wait() reports only a new emission, so the
  // spy's list is checked first.
  ASSERT_TRUE(!navigate.isEmpty() || navigate.wait(2000));
  EXPECT_EQ(navigate.first().at(0).toString(), "/accessibility");
  EXPECT_FALSE(isOnboardingDemoPending(*general));
  EXPECT_EQ(events, std::vector<std::string>{"onboarding_demo_completed"});
  EXPECT_EQ(shown, std::vector<std::string>{"slider"});
}

TEST_F(DemoPageTest, HintsRestWhileTheCardIsHeld) {
  auto* card = item("myEntityCard");
  // Half the width and 30 pixels from the top. The pointer does not move between press and
  // release, so this is a hold and not a drag.
  const QPoint inside = card->mapToScene(QPointF(card->width() / 2, 30)).toPoint();
  QTest::mousePress(&ui.window, Qt::LeftButton, {}, inside);
  EXPECT_FALSE(nudging("myCard"));
  EXPECT_FALSE(handShown("myCard", "slider-drag-hint-hand"));
  QTest::mouseRelease(&ui.window, Qt::LeftButton, {}, inside);
  EXPECT_TRUE(nudging("myCard"));
}

TEST_F(DemoPageTest, RerollStartsOverOnANewCastAtNow) {
  dragSlider("myEntityCard");
  EXPECT_EQ(step(), "DemoStep.city");
  QSignalSpy cast(state, &DemoPageState::castChanged);
  state->reroll();
  // Every draw gives 0, so the same cast is drawn again; the change is still announced, exactly
  // once.
  EXPECT_EQ(cast.size(), 1);
  EXPECT_EQ(step(), "DemoStep.mine");
  EXPECT_FALSE(state->controls()->isCustom());
  // A page left before "Next" ends navigates no more.
  state->dispose();
  // Attached after dispose() so that it sees only what the disposed page emits. The calls below
  // then walk through all steps up to next.
  QSignalSpy navigate(state, &DemoPageState::navigate);
  state->mineSlid();
  state->citySlid();
  state->selfClockPickerDismissed();
  state->next();
  // Leaves time for a navigation that would come late, since an immediate check could miss it.
  QTest::qWait(50);
  EXPECT_TRUE(navigate.isEmpty());
  // Disposal holds back only the navigation; next still marks the demo as finished.
  EXPECT_FALSE(isOnboardingDemoPending(*general));
}

}  // namespace
}  // namespace meridale
