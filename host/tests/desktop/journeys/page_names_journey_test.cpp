// Every page a user reaches, read as a screen reader reads it through Qt's accessibility
// interfaces: each button, field, link, list item and slider has a name.

#include <QTest>

#include "accessible_names.h"
#include "journey.h"

namespace meridale::journeys {
namespace {

class PageNamesJourney : public Journey {
 protected:
  // Tab to `target` and press Enter.
  void press(QQuickItem* target) {
    tabTo(target);
    if (!HasFatalFailure()) key(Qt::Key_Return);
  }
  // Tab until the focus is on `target`.
  void tabTo(QQuickItem* target) {
    ASSERT_TRUE(target);
    const auto on = [&] {
      for (QQuickItem* item = window()->activeFocusItem(); item; item = item->parentItem())
        if (item == target) return true;
      return false;
    };
    for (int i = 0; i < 40 && !on(); ++i) key(Qt::Key_Tab);
    ASSERT_TRUE(on()) << "Tab never reached " << target->objectName().toStdString();
    // Scrolled into view clear of the bar drawn over the page's foot (the details' own card).
    if (QQuickItem* bar = named(QStringLiteral("bottomBar"))) {
      QTest::qWait(300);
      EXPECT_LE(sceneRect(target).bottom(), sceneRect(bar).top() + 0.5)
          << target->objectName().toStdString() << " " << describe(sceneRect(target))
          << " lies under the bar " << describe(sceneRect(bar));
    }
  }
  void expectEveryControlNamed(const std::string& page) {
    QTest::qWait(600);  // the page's entrance
    const AccessibleControls found = accessibleControls(window());
    EXPECT_GT(found.controls, 0) << page << ": no control in the accessibility tree";
    EXPECT_TRUE(found.unnamed.isEmpty())
        << page << ": " << found.unnamed.size() << " of " << found.controls
        << " controls without a name: " << found.unnamed.join(QStringLiteral("; ")).toStdString();
    shot(QString::fromStdString(page));
  }
};

TEST_F(PageNamesJourney, EveryPageOfASignedInUserNamesItsControls) {
  reachHome("Ada", "Europe/Lisbon", {{"tokyo", "Aiko", "Asia/Tokyo", 35.68, 139.69, {"work"}}});
  ASSERT_FALSE(HasFatalFailure());
  dismissSigns(5000);
  expectEveryControlNamed("home");

  // The home search, with what it finds.
  type(waitForNamed("homeSearchField"), QStringLiteral("Ai"));
  ASSERT_TRUE(waitForNamed("homeSearchBody"));
  expectEveryControlNamed("home_search");
  click(waitForNamed("searchCancel"));
  ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("homeSearchBody")) == nullptr; }));

  // A card's details, and its edit page.
  QQuickItem* details = openDetailsOf(QStringLiteral("Aiko"));
  ASSERT_TRUE(details);
  expectEveryControlNamed("details");
  // The page's last action, reached by Tab, then the edit action.
  tabTo(waitForNamed("deleteAction", details));
  ASSERT_FALSE(HasFatalFailure());
  press(waitForNamed("editAction", details));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitForPage("EditEntityPage"));
  expectEveryControlNamed("edit");
  backToHome();
  ASSERT_FALSE(HasFatalFailure());

  // The add page: its search, then its second step.
  QQuickItem* add = addPageWithZone(QStringLiteral("Asia/Kolkata"), QStringLiteral("Kolkata"));
  ASSERT_TRUE(add);
  expectEveryControlNamed("add");
  backToHome();
  ASSERT_FALSE(HasFatalFailure());

  // The settings and every page they open.
  QQuickItem* hub = openSettings();
  ASSERT_TRUE(hub);
  expectEveryControlNamed("settings");
  struct Row {
    const char* row;
    const char* page;
  };
  for (const Row row :
       {Row{"accountRow", "AccountPage"}, Row{"languageRow", "LanguageSettingsPage"},
        Row{"timezoneRow", "TimezoneSettingsPage"}, Row{"remindersRow", "RemindersSettingsPage"},
        Row{"appRow", "AppSettingsPage"}, Row{"appearanceRow", "AppearanceSettingsPage"},
        Row{"changelogsRow", "ChangelogsPage"}, Row{"aboutRow", "AboutPage"}}) {
    SCOPED_TRACE(row.page);
    click(waitForNamed(row.row, waitForType("SettingsPage")));
    QQuickItem* page = waitForPage(row.page);
    ASSERT_TRUE(page);
    expectEveryControlNamed(row.page);
    if (std::string(row.page) == "AboutPage") {
      click(waitForNamed("licensesLink", page));
      ASSERT_TRUE(waitForPage("TazelLicensePage"));
      expectEveryControlNamed("TazelLicensePage");
      back();
      ASSERT_TRUE(waitForPage("AboutPage"));
    }
    back();
    ASSERT_TRUE(waitForPage("SettingsPage"));
  }
}

// Signed out: the welcome page's way to the sign-in, the registration and the forgotten
// password.
TEST_F(PageNamesJourney, TheSignInPagesNameTheirControls) {
  QQuickItem* welcome = startOnWelcome(2000);
  ASSERT_TRUE(welcome);
  expectEveryControlNamed("welcome");
  click(waitForNamed("signInLink", welcome));
  QQuickItem* signIn = waitForPage("SignInPage");
  ASSERT_TRUE(signIn);
  expectEveryControlNamed("sign_in");
  click(waitForNamed("actionSwitchKey", signIn));
  ASSERT_TRUE(waitForNamed("confirmField", signIn));
  expectEveryControlNamed("register");
  click(waitForNamed("actionSwitchKey", signIn));
  ASSERT_TRUE(waitFor([&] { return named(QStringLiteral("confirmField"), signIn) == nullptr; }));
  click(waitForNamed("forgotPasswordLink", signIn));
  ASSERT_TRUE(waitForPage("TazelForgotPasswordPage"));
  expectEveryControlNamed("forgot_password");
}

}  // namespace
}  // namespace meridale::journeys
