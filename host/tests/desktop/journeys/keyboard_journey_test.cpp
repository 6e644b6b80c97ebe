#include <QDateTime>
#include <QGuiApplication>
#include <QKeySequence>
#include <QQuickItem>
#include <QTest>

#include <set>
#include <string>

#include "accessible_names.h"
#include "journey.h"

namespace meridale::journeys {
namespace {

// The program with the keyboard alone: no click, drag or wheel after it has started.
class KeyboardJourney : public Journey {
 protected:
  // Whether the keyboard focus is on `target` or inside it.
  bool focusIsOn(const QQuickItem* target) const {
    for (QQuickItem* item = window()->activeFocusItem(); item != nullptr; item = item->parentItem())
      if (item == target) return true;
    return false;
  }
  // Tab (or Shift+Tab) until the focus is on `target`; fails the journey past `most` presses.
  void tabTo(QQuickItem* target, bool backwards = false, int most = 40) {
    ASSERT_TRUE(target);
    for (int i = 0; i < most && !focusIsOn(target); ++i) {
      key(Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
      expectRingWhole();
    }
    ASSERT_TRUE(focusIsOn(target)) << "Tab never reached " << target->objectName().toStdString()
                                   << "; the focus is on " << focusName();
  }
  // The focus ring shown shows whole: no item around it clips part of it away (a ring cut to
  // its item's box shows only as corners). A page still sliding in is given time to settle;
  // each stop is told once.
  void expectRingWhole() {
    const auto cut = [&]() -> std::string {
      const auto rings = findAll(
          [](QQuickItem* item) { return item->objectName() == QLatin1String("focusRing"); });
      for (QQuickItem* ring : rings) {
        const QRectF shown = sceneRect(ring);
        for (QQuickItem* around = ring->parentItem(); around; around = around->parentItem()) {
          if (around->clip() && !sceneRect(around).adjusted(-0.5, -0.5, 0.5, 0.5).contains(shown))
            return describe(shown) + " is cut by " + around->metaObject()->className() + " " +
                   around->objectName().toStdString() + " at " + describe(sceneRect(around));
        }
      }
      return {};
    };
    if (cut().empty()) return;
    QTest::qWait(800);
    const std::string where = cut();
    if (!where.empty() && cutRings_.insert(focusName()).second)
      ADD_FAILURE() << "the focus ring of " << focusName() << " at " << where;
  }
  std::set<std::string> cutRings_;

  std::string focusName() const {
    QQuickItem* item = window()->activeFocusItem();
    if (item == nullptr) return "nothing";
    return (item->objectName() + " " + item->metaObject()->className()).toStdString();
  }
  // `key` on the page of type `from` goes back to the page of type `to`, as its back arrow does.
  void backByKey(const char* from, const char* to, Qt::Key key,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    this->key(key, modifiers);
    const std::string pressed = QKeySequence(key | modifiers).toString().toStdString();
    ASSERT_TRUE(waitFor([&] { return ofType(from) == nullptr; }))
        << pressed << " did not go back from " << from << "; the focus is on " << focusName();
    ASSERT_TRUE(waitForPage(to)) << pressed << " went back from " << from << " but not to " << to;
  }
  // Tab to `target` and press Enter.
  void press(QQuickItem* target) {
    tabTo(target);
    ASSERT_FALSE(HasFatalFailure());
    key(Qt::Key_Return);
  }

  // Every control a screen reader finds in the window has a name.
  void expectEveryControlNamed(const char* page) {
    const AccessibleControls found = accessibleControls(window());
    EXPECT_GT(found.controls, 0) << page << ": no control in the accessibility tree";
    EXPECT_TRUE(found.unnamed.isEmpty())
        << page << ": " << found.unnamed.size() << " of " << found.controls
        << " controls without a name: " << found.unnamed.join(QStringLiteral("; ")).toStdString();
  }

  // The card of the list whose name is `name`.
  QQuickItem* cardNamed(const QString& name) {
    QQuickItem* text = waitForText(name, named(QStringLiteral("homeList")));
    for (QQuickItem* item = text; item != nullptr; item = item->parentItem())
      if (isType(item, "EntityCard")) return item;
    return nullptr;
  }
  // From home, by keys: the tutorial's signs dismissed, a person added by a place found in the
  // search, the card's details opened, a reminder set at a pinned time, back home. `withSign`:
  // the add sign's place in the Tab order is walked first, and Ctrl+N adds with it still up.
  void addPersonAndSetAReminder(const QString& query, const QString& title, const QString& name,
                                bool withSign = false);
  // The keyboard's way while the add sign is up: Tab goes from the add button to the sign's
  // Dismiss and on to the settings button, Shift+Tab back the same way.
  void walkTheAddSignsPlace();

  // From the welcome page to home: set up without an account, the place found by typing and
  // taken with Enter, each demo step done by keys, the tray step skipped.
  void firstRunByKeys(const QString& query, const QString& title);
};

void KeyboardJourney::firstRunByKeys(const QString& query, const QString& title) {
  QQuickItem* welcome = waitForPage("WelcomePage", 2000);
  ASSERT_TRUE(welcome);
  // The sign-in link is a stop too: Tab goes past it to the button (the order wraps).
  expectEveryControlNamed("welcome");
  tabTo(named("signInLinkKey", welcome));
  ASSERT_FALSE(HasFatalFailure());
  shot("welcome_link_focused");
  // The forgotten-password page goes back by keys as by its "Go back" link, and the sign-in page
  // as by its "Go Back" tab; the welcome page has no back, and the keys leave it be.
  key(Qt::Key_Return);
  QQuickItem* signIn = waitForPage("SignInPage");
  ASSERT_TRUE(signIn);
  press(named("forgotPasswordLink", signIn));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitForPage("TazelForgotPasswordPage"));
  backByKey("TazelForgotPasswordPage", "SignInPage", Qt::Key_Left, Qt::AltModifier);
  ASSERT_FALSE(HasFatalFailure());
  backByKey("SignInPage", "WelcomePage", Qt::Key_Escape);
  ASSERT_FALSE(HasFatalFailure());
  key(Qt::Key_Escape);
  key(Qt::Key_Left, Qt::AltModifier);
  QTest::qWait(500);
  welcome = ofType("WelcomePage");
  ASSERT_TRUE(welcome) << "the keys moved off the welcome page";
  press(named("getStartedButton", welcome));
  ASSERT_FALSE(HasFatalFailure());
  // The setup page's "Go back" link is its back: Alt+Left goes to the welcome page, and on again.
  ASSERT_TRUE(waitForPage("SetupPage"));
  backByKey("SetupPage", "WelcomePage", Qt::Key_Left, Qt::AltModifier);
  ASSERT_FALSE(HasFatalFailure());
  welcome = ofType("WelcomePage");
  ASSERT_TRUE(welcome);
  press(named("getStartedButton", welcome));
  ASSERT_FALSE(HasFatalFailure());

  QQuickItem* setup = waitForPage("SetupPage");
  ASSERT_TRUE(setup);
  expectEveryControlNamed("setup");
  // The name is asked first, so the keys type into it from the start.
  EXPECT_TRUE(waitFor([&] { return focusIsOn(named("nameField", setup)); }))
      << "the setup page opened with the focus on " << focusName();
  tabTo(named("nameField", setup));
  ASSERT_FALSE(HasFatalFailure());
  keys(QStringLiteral("Lin"));
  QQuickItem* location = named("locationField", setup);
  tabTo(location);
  ASSERT_FALSE(HasFatalFailure());
  // Focus alone does not open the search; Enter does.
  EXPECT_FALSE(named("locationSearchView"));
  shot("setup_location_focused");
  key(Qt::Key_Return);
  ASSERT_TRUE(searchFor(query, title));
  shot("search_by_keys");
  expectEveryControlNamed("location search");
  const QStringList titles = resultTitles();
  ASSERT_FALSE(titles.isEmpty());
  EXPECT_EQ(titles.front(), title) << "Enter takes the first result shown";
  key(Qt::Key_Return);
  EXPECT_TRUE(waitFor([&] { return named("locationSearchView") == nullptr; }))
      << "Enter did not take a result";
  // The keyboard is back on the field, and the search stays closed.
  EXPECT_TRUE(waitFor([&] { return focusIsOn(location); })) << focusName();
  QTest::qWait(500);
  EXPECT_FALSE(named("locationSearchView")) << "the search opened again";
  press(named("setupNextButton", setup));
  ASSERT_FALSE(HasFatalFailure());

  // The demo: the own card's time moved by arrows, then the place's, then the own clock's
  // picker opened by Enter and closed by Escape; Next enables.
  QQuickItem* demo = waitForPage("DemoPage", 600);
  ASSERT_TRUE(demo);
  expectEveryControlNamed("demo");
  QQuickItem* mine = waitForNamed("myEntityCard", demo);
  tabTo(mine);
  ASSERT_FALSE(HasFatalFailure());
  shot("demo_card_focused");
  key(Qt::Key_Right);
  key(Qt::Key_Right);
  QQuickItem* place = named("placeEntityCard", demo);
  tabTo(place, true);
  ASSERT_FALSE(HasFatalFailure());
  key(Qt::Key_Left);
  tabTo(mine);
  ASSERT_FALSE(HasFatalFailure());
  QObject* mineState = mine->property("cardState").value<QObject*>();
  ASSERT_TRUE(mineState);
  const QDateTime pinned = mineState->property("fixedTime").toDateTime();
  key(Qt::Key_Return);
  QQuickItem* picker = waitForType("TazelDateTimePicker");
  ASSERT_TRUE(picker);
  // The keys are on the day wheel, the first at the reading start: Up turns the day at once.
  QQuickItem* dayWheel = waitForNamed("dayWheel", picker);
  ASSERT_TRUE(dayWheel);
  EXPECT_TRUE(waitFor([&] { return focusIsOn(dayWheel); }))
      << "the picker opened with the focus on " << focusName();
  const bool mirrored = QGuiApplication::layoutDirection() == Qt::RightToLeft;
  for (const char* other : {"hourWheel", "minuteWheel"}) {
    QQuickItem* wheel = named(QString::fromLatin1(other), picker);
    ASSERT_TRUE(wheel) << other;
    const double day = sceneRect(dayWheel).center().x(), at = sceneRect(wheel).center().x();
    EXPECT_TRUE(mirrored ? day > at : day < at) << other << " lies before the day wheel";
  }
  const int day = dayWheel->property("currentIndex").toInt();
  key(Qt::Key_Up);
  EXPECT_EQ(dayWheel->property("currentIndex").toInt(), day - 1) << "Up did not turn the day";
  shot("demo_picker");
  key(Qt::Key_Escape);
  EXPECT_TRUE(waitFor([&] { return ofType("TazelDateTimePicker") == nullptr; }))
      << "Escape did not close the picker";
  EXPECT_EQ(mineState->property("fixedTime").toDateTime(), pinned) << "Escape pinned the day";
  EXPECT_TRUE(waitFor([&] { return focusIsOn(mine); }))
      << "the focus did not come back to the card";
  QQuickItem* next = named("demoNextButton", demo);
  ASSERT_TRUE(next);
  ASSERT_TRUE(waitFor([&] { return next->property("active").toBool(); }))
      << "Next stayed disabled after the demo's steps";
  press(next);
  ASSERT_FALSE(HasFatalFailure());

  QQuickItem* tray = waitForPage("SystemTrayPage", 1200);
  ASSERT_TRUE(tray);
  press(named("trayGhost", tray));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitForPage("HomePageWrapper", 1500));
}

void KeyboardJourney::walkTheAddSignsPlace() {
  QQuickItem* sign = waitForSign(QStringLiteral("Add a person or place"));
  ASSERT_TRUE(sign);
  QQuickItem* tools = waitForType("HomeButtonTools");
  ASSERT_TRUE(tools);
  QQuickItem* add = find(
      [](QQuickItem* item) {
        return item->property("icon").toString() == QLatin1String("add") &&
               item->property("texts").isValid();
      },
      tools);
  QQuickItem* dismiss = named(QStringLiteral("signDismiss"), sign);
  QQuickItem* settings = named(QStringLiteral("homeSettingsButton"), tools);
  ASSERT_TRUE(add && dismiss && settings);
  tabTo(add);
  ASSERT_FALSE(HasFatalFailure());
  const struct {
    bool back;
    QQuickItem* to;
    const char* name;
  } steps[] = {{false, dismiss, "the sign's Dismiss"},
               {false, settings, "the settings button"},
               {true, dismiss, "the sign's Dismiss"},
               {true, add, "the add button"}};
  for (const auto& step : steps) {
    key(Qt::Key_Tab, step.back ? Qt::ShiftModifier : Qt::NoModifier);
    EXPECT_TRUE(focusIsOn(step.to)) << (step.back ? "Shift+Tab" : "Tab") << " did not reach "
                                    << step.name << "; the focus is on " << focusName();
    if (focusIsOn(dismiss) && !step.back) shot("add_sign_focused");
  }
}

void KeyboardJourney::addPersonAndSetAReminder(const QString& query, const QString& title,
                                               const QString& name, bool withSign) {
  const QString addSign = QStringLiteral("Add a person or place");
  if (withSign) {
    walkTheAddSignsPlace();
    ASSERT_FALSE(HasFatalFailure());
  }
  // The signs over home: the first one by Escape, the others by their "dismiss", Tab and Enter.
  for (int i = 0; i < 5 && !withSign; ++i) {
    if (!waitFor([&] { return named(QStringLiteral("signDismiss")) != nullptr; },
                 i == 0 ? 5000 : 1500))
      break;
    if (i == 0) {
      QTest::qWait(400);  // faded in
      key(Qt::Key_Escape);
      EXPECT_TRUE(waitFor([&] { return named(QStringLiteral("signDismiss")) == nullptr; }, 3000))
          << "Escape left the sign on screen";
      continue;
    }
    press(named(QStringLiteral("signDismiss")));
    ASSERT_FALSE(HasFatalFailure());
    waitFor([&] { return named(QStringLiteral("signDismiss")) == nullptr; }, 3000);
  }
  // Ctrl+N: the add page, its search open and holding the keyboard.
  key(Qt::Key_N, Qt::ControlModifier);
  QQuickItem* add = waitForPage("AddEntityPageWrapper");
  ASSERT_TRUE(add);
  ASSERT_TRUE(waitForNamed("locationSearchView"));
  ASSERT_TRUE(searchFor(query, title));
  expectEveryControlNamed("add page's search");
  key(Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("locationSearchView")) == nullptr; }))
      << "Enter did not take a result";
  press(named(QStringLiteral("nextButton"), add));
  ASSERT_FALSE(HasFatalFailure());
  QQuickItem* save = waitForNamed("saveButton", add);
  ASSERT_TRUE(waitFor([&] { return save->isVisible() && save->isEnabled(); }));
  // The second page opens on its name field.
  QQuickItem* nameField = waitForNamed("nameField", add);
  ASSERT_TRUE(nameField);
  EXPECT_TRUE(waitFor([&] { return focusIsOn(nameField); }))
      << "the second step opened with the focus on " << focusName();
  tabTo(nameField);
  ASSERT_FALSE(HasFatalFailure());
  keys(name);
  expectEveryControlNamed("add page's second step");
  shot("add_second_step");
  press(save);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitForPage("HomePageWrapper", 1500));
  if (withSign) {
    // Added by Ctrl+N as by the button: the add sign is done with, and the others go by keys.
    for (int i = 0; i < 5; ++i) {
      if (!waitFor([&] { return named(QStringLiteral("signDismiss")) != nullptr; },
                   i == 0 ? 3000 : 1500))
        break;
      QQuickItem* entry = ofType("SignPostEntry");
      EXPECT_FALSE(entry && withText(addSign, entry)) << "the add sign came back after Ctrl+N";
      QTest::qWait(400);  // faded in
      press(named(QStringLiteral("signDismiss")));
      ASSERT_FALSE(HasFatalFailure());
      waitFor([&] { return named(QStringLiteral("signDismiss")) == nullptr; }, 3000);
    }
  }

  // The new card: a stop of its own; Enter opens its details.
  QQuickItem* card = cardNamed(name);
  ASSERT_TRUE(card);
  tabTo(card);
  ASSERT_FALSE(HasFatalFailure());
  shot("home_card_focused");
  expectEveryControlNamed("home with two cards");
  key(Qt::Key_Return);
  QQuickItem* details = waitForPage("EntityDetailsPage");
  ASSERT_TRUE(details);
  expectEveryControlNamed("details");
  // The details' card takes the arrows: the time is pinned and the time bar comes up.
  QQuickItem* detailsCard = named(QStringLiteral("entityCard"), details);
  ASSERT_TRUE(detailsCard);
  tabTo(detailsCard);
  ASSERT_FALSE(HasFatalFailure());
  key(Qt::Key_Right);
  key(Qt::Key_Right);
  QQuickItem* bar = waitForTimeBar(details);
  ASSERT_TRUE(bar);
  shot("details_time_pinned");
  QQuickItem* reminder = bar->property("reminderButton").value<QQuickItem*>();
  press(reminder);
  ASSERT_FALSE(HasFatalFailure());
  QQuickItem* sheet = waitForType("SetReminderBottomSheet");
  ASSERT_TRUE(sheet);
  shot("reminder_sheet");
  expectEveryControlNamed("reminder sheet");
  // The sheet holds the keyboard: Tab never leaves it for the page behind.
  for (int i = 0; i < 12; ++i) {
    key(Qt::Key_Tab);
    QQuickItem* at = window()->activeFocusItem();
    bool inSheet = false;
    for (QQuickItem* item = at; item != nullptr; item = item->parentItem())
      inSheet = inSheet || isType(item, "BottomSheetFrame");
    ASSERT_TRUE(inSheet) << "Tab left the sheet for " << focusName();
  }
  press(named(QStringLiteral("saveButton"), sheet));
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(waitFor([&] { return readCollection("reminders").size() == 1u; }))
      << "no reminder was written";
  // The sheet's confirmation: Done by keys closes it, and the keyboard is back on the page.
  QQuickItem* done = waitForNamed("doneButton", sheet);
  ASSERT_TRUE(done);
  shot("reminder_created");
  press(done);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(waitFor([&] { return ofType("SetReminderBottomSheet") == nullptr; }))
      << "the reminder sheet stayed open";
  EXPECT_TRUE(waitFor([&] { return focusIsOn(details); })) << "the focus is on " << focusName();
  if (withSign) {
    // Back home by the page's back control.
    press(backControl());
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitForPage("HomePageWrapper", 1500));
  } else {
    // Back home by the desktop's Back key, Alt+Left in either reading direction: Alt+Right is
    // no key of the page's, mirrored or not.
    key(Qt::Key_Right, Qt::AltModifier);
    QTest::qWait(500);
    EXPECT_TRUE(ofType("EntityDetailsPage")) << "Alt+Right left the details";
    backByKey("EntityDetailsPage", "HomePageWrapper", Qt::Key_Left, Qt::AltModifier);
    ASSERT_FALSE(HasFatalFailure());
  }
  // The keyboard is back on the card that opened the details.
  EXPECT_TRUE(waitFor([&] { return focusIsOn(card); }))
      << "back from the details, the focus is on " << focusName();
}

TEST_F(KeyboardJourney, AFirstRunByKeysAloneReachesHome) {
  startOnWelcome();
  ASSERT_FALSE(HasFatalFailure());
  firstRunByKeys(QStringLiteral("Lisbon"), QStringLiteral("Lisbon"));
  ASSERT_FALSE(HasFatalFailure());
  shot("home");
  expectEveryControlNamed("home");
  const auto entities = readCollection("entities");
  ASSERT_EQ(entities.size(), 1u);
  EXPECT_NE(entities.begin()->second.dump().find("Europe/Lisbon"), std::string::npos);

  addPersonAndSetAReminder(QStringLiteral("Tokyo"), QStringLiteral("Tokyo"), QStringLiteral("Aiko"),
                           true);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(readCollection("entities").size(), 2u);

  // Ctrl+, : the settings; the appearance page by Tab and Enter, its light mode too.
  key(Qt::Key_Comma, Qt::ControlModifier);
  QQuickItem* hub = waitForPage("SettingsPage");
  ASSERT_TRUE(hub);
  expectEveryControlNamed("settings");
  press(named(QStringLiteral("appearanceRow"), hub));
  ASSERT_FALSE(HasFatalFailure());
  QQuickItem* appearance = waitForPage("AppearanceSettingsPage");
  ASSERT_TRUE(appearance);
  expectEveryControlNamed("appearance");
  QQuickItem* light = named(QStringLiteral("mode0"), appearance);
  press(light);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(waitFor([&] { return light->property("selected").toBool(); }))
      << "Enter did not choose the light mode";
  QTest::qWait(500);
  shot("light_theme_focus");
  press(backControl());
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitForPage("SettingsPage"));

  // The pages go back by keys as by their back arrows: Alt+Left from the appearance page.
  press(named(QStringLiteral("appearanceRow"), hub));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitForPage("AppearanceSettingsPage"));
  backByKey("AppearanceSettingsPage", "SettingsPage", Qt::Key_Left, Qt::AltModifier);
  ASSERT_FALSE(HasFatalFailure());
  // Back on settings, the keyboard is on the row that opened the page.
  EXPECT_TRUE(waitFor([&] { return focusIsOn(named(QStringLiteral("appearanceRow"), hub)); }))
      << "back from the appearance page, the focus is on " << focusName();
  // Escape from the language page, once its sheet is closed: Escape closes the sheet alone.
  press(named(QStringLiteral("languageRow"), hub));
  ASSERT_FALSE(HasFatalFailure());
  QQuickItem* languagePage = waitForPage("LanguageSettingsPage");
  ASSERT_TRUE(languagePage);
  const QString language = named(QStringLiteral("languageTile"), languagePage)
                               ->findChild<QQuickItem*>(QStringLiteral("title"))
                               ->property("text")
                               .toString();
  press(named(QStringLiteral("languageTile"), languagePage));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitForNamed("languageList"));
  // The sheet opens with the keys in its search: the letters typed at once go there.
  QQuickItem* search = named(QStringLiteral("searchField"));
  ASSERT_TRUE(search);
  EXPECT_TRUE(waitFor([&] { return focusIsOn(search); }))
      << "the language sheet opened with the focus on " << focusName();
  keys(QStringLiteral("deu"));
  EXPECT_EQ(search->property("text").toString(), QStringLiteral("deu"));
  QTest::qWait(300);
  shot("language_sheet_typed");
  key(Qt::Key_Escape);
  EXPECT_TRUE(waitFor([&] { return named(QStringLiteral("languageList")) == nullptr; }))
      << "Escape left the language sheet open";
  QTest::qWait(500);
  ASSERT_TRUE(ofType("LanguageSettingsPage")) << "Escape closed the sheet and the page too";
  EXPECT_TRUE(withText(language, languagePage)) << "Escape changed the language";
  backByKey("LanguageSettingsPage", "SettingsPage", Qt::Key_Escape);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(waitFor([&] { return focusIsOn(named(QStringLiteral("languageRow"), hub)); }))
      << "back from the language page, the focus is on " << focusName();
  // Settings' own back arrow goes home; home has none, and Escape leaves it be.
  backByKey("SettingsPage", "HomePageWrapper", Qt::Key_Escape);
  ASSERT_FALSE(HasFatalFailure());
  key(Qt::Key_Escape);
  QTest::qWait(500);
  EXPECT_TRUE(ofType("HomePageWrapper")) << "Escape moved off home";
  shot("home_after_escape");
  // Settings opened by its button on home: Escape brings the keyboard back to the button, and
  // Tab goes on from there.
  QQuickItem* settingsButton = named(QStringLiteral("homeSettingsButton"));
  ASSERT_TRUE(settingsButton);
  press(settingsButton);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitForPage("SettingsPage"));
  backByKey("SettingsPage", "HomePageWrapper", Qt::Key_Escape);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(waitFor([&] { return focusIsOn(settingsButton); }))
      << "back from settings, the focus is on " << focusName();
  shot("home_focus_back_on_settings");

  // The sort menu opened by Enter takes the keys on the order in use; Up and Down move between
  // the orders, Escape closes it, Enter takes one, and the keyboard is back on its button.
  QQuickItem* sort = named(QStringLiteral("homeSortButton"));
  press(sort);
  ASSERT_FALSE(HasFatalFailure());
  QQuickItem* custom = waitForNamed("homeSort0");
  ASSERT_TRUE(custom);
  EXPECT_TRUE(waitFor([&] { return focusIsOn(custom); }))
      << "the sort menu opened with the focus on " << focusName();
  key(Qt::Key_Down);
  EXPECT_TRUE(focusIsOn(named(QStringLiteral("homeSort1")))) << focusName();
  shot("sort_menu_by_keys");
  key(Qt::Key_Up);
  EXPECT_TRUE(focusIsOn(custom)) << focusName();
  key(Qt::Key_Escape);
  EXPECT_TRUE(waitFor([&] { return named(QStringLiteral("homeSortMenu")) == nullptr; }))
      << "Escape left the sort menu open";
  EXPECT_TRUE(waitFor([&] { return focusIsOn(sort); })) << focusName();
  key(Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return focusIsOn(named(QStringLiteral("homeSort0"))); }))
      << focusName();
  key(Qt::Key_Return);
  EXPECT_TRUE(waitFor([&] { return named(QStringLiteral("homeSortMenu")) == nullptr; }))
      << "Enter left the sort menu open";
  EXPECT_TRUE(waitFor([&] { return focusIsOn(sort); })) << focusName();
  EXPECT_TRUE(ofType("HomePageWrapper"));
}

// The same path in Arabic, right to left: the language picked on the welcome page by keys.
TEST_F(KeyboardJourney, AFirstRunInArabicByKeysAloneReachesHome) {
  QQuickItem* welcome = startOnWelcome(2000);
  ASSERT_TRUE(welcome);
  press(named(QStringLiteral("languageButton"), welcome));
  ASSERT_FALSE(HasFatalFailure());
  QQuickItem* search = waitForNamed("searchField");
  ASSERT_TRUE(search);
  QTest::qWait(600);  // the sheet has risen
  EXPECT_TRUE(focusIsOn(search)) << "the language sheet opened with the focus on " << focusName();
  tabTo(search);
  ASSERT_FALSE(HasFatalFailure());
  keys(QStringLiteral("arabic"));
  QQuickItem* arabic = waitForNamed("language_ar");
  ASSERT_TRUE(arabic);
  QTest::qWait(300);
  press(arabic);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("languageList")) == nullptr; }));
  ASSERT_TRUE(waitFor([] { return QGuiApplication::layoutDirection() == Qt::RightToLeft; }));
  firstRunByKeys(QStringLiteral("Lisbon"), QStringLiteral("Lisbon"));
  ASSERT_FALSE(HasFatalFailure());
  shot("home_arabic");
  expectEveryControlNamed("home, Arabic");
  addPersonAndSetAReminder(QStringLiteral("Tokyo"), QStringLiteral("Tokyo"),
                           QStringLiteral("Aiko"));
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(readCollection("entities").size(), 2u);
}

// New York's clocks go back on 1 November 2026, and 1 AM comes twice (Debian's tzdata, zdump -v
// America/New_York: "Sun Nov  1 05:59:59 2026 UT = 01:59:59 EDT", then "06:00:00 UT = 01:00:00
// EST"). The picker of the own card's details, by keys: the date and 1:30 typed, the first pass
// offered as chosen, the second taken from its row, OK: the card is pinned at 06:30 UTC, not at
// the first pass's 05:30.
TEST_F(KeyboardJourney, ThePickerTakesTheSecondPassOfTheRepeatedHourByKeys) {
  reachHome("Ada", "America/New_York");
  ASSERT_FALSE(HasFatalFailure());
  for (int i = 0; i < 5; ++i) {
    if (!waitFor([&] { return named(QStringLiteral("signDismiss")) != nullptr; },
                 i == 0 ? 5000 : 1500))
      break;
    QTest::qWait(400);  // faded in
    key(Qt::Key_Escape);
    waitFor([&] { return named(QStringLiteral("signDismiss")) == nullptr; }, 3000);
  }
  QQuickItem* mine = waitForType("MyView");
  ASSERT_TRUE(mine);
  press(mine);
  ASSERT_FALSE(HasFatalFailure());
  QQuickItem* details = waitForPage("EntityDetailsPage");
  ASSERT_TRUE(details);
  QQuickItem* card = named(QStringLiteral("entityCard"), details);
  ASSERT_TRUE(card);
  press(card);
  ASSERT_FALSE(HasFatalFailure());
  QQuickItem* picker = waitForType("TazelDateTimePicker");
  ASSERT_TRUE(picker);
  QQuickItem* dateField = waitForNamed("dateField", picker);
  tabTo(dateField);
  ASSERT_FALSE(HasFatalFailure());
  // Each field is written over whole: Ctrl+A, then the digits; a field complete moves on.
  key(Qt::Key_A, Qt::ControlModifier);
  keys(QStringLiteral("01112026"));
  QQuickItem* timeField = named(QStringLiteral("timeField"), picker);
  ASSERT_TRUE(waitFor([&] { return focusIsOn(timeField); })) << focusName();
  key(Qt::Key_A, Qt::ControlModifier);
  keys(QStringLiteral("0130am"));
  QQuickItem* row = waitForNamed("passRow", picker);
  ASSERT_TRUE(row) << "no passes offered for 1:30 on 1 November";
  QQuickItem* first = named(QStringLiteral("pass0"), row);
  QQuickItem* second = named(QStringLiteral("pass1"), row);
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(withText(QStringLiteral("UTC-4:00"), first));
  EXPECT_TRUE(withText(QStringLiteral("UTC-5:00"), second));
  EXPECT_TRUE(first->property("chosen").toBool()) << "the first pass is not the default";
  // Back from OK, where the typed time left the keys, to the second pass; Space takes it.
  tabTo(second, true);
  ASSERT_FALSE(HasFatalFailure());
  key(Qt::Key_Space);
  EXPECT_TRUE(waitFor([&] { return second->property("chosen").toBool(); }))
      << "Space did not take the second pass";
  EXPECT_FALSE(first->property("chosen").toBool());
  shot("picker_second_pass");
  press(named(QStringLiteral("okButton"), picker));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitFor([&] { return ofType("TazelDateTimePicker") == nullptr; }))
      << "OK did not close the picker";
  QObject* cardState = card->property("cardState").value<QObject*>();
  ASSERT_TRUE(cardState);
  // The seconds are now's.
  const QDateTime secondPass(QDate(2026, 11, 1), QTime(6, 30), Qt::UTC);
  ASSERT_TRUE(waitFor([&] { return cardState->property("fixedTime").toDateTime().isValid(); }));
  const QDateTime pinned = cardState->property("fixedTime").toDateTime();
  EXPECT_EQ(pinned.toSecsSinceEpoch() / 60, secondPass.toSecsSinceEpoch() / 60)
      << pinned.toString(Qt::ISODate).toStdString() << " pinned, not the second pass "
      << secondPass.toString(Qt::ISODate).toStdString();
  shot("card_on_second_pass");
}

}  // namespace
}  // namespace meridale::journeys
