// The sign-in and registration forms with the keyboard alone, in English and in Arabic (right to
// left): the Tab order a user meets, Enter to submit, and the error line read out.

#include <QAccessible>
#include <QGuiApplication>
#include <QTest>

#include <iostream>

#include "accessible_names.h"
#include "journey.h"

namespace meridale::journeys {
namespace {

class SignInKeysJourney : public Journey {
 protected:
  // The nearest item at or above the keyboard focus that has one of `names`, or "".
  QString focusedStop(const QStringList& names) const {
    for (QQuickItem* item = window()->activeFocusItem(); item != nullptr;
         item = item->parentItem()) {
      if (names.contains(item->objectName())) return item->objectName();
    }
    QQuickItem* item = window()->activeFocusItem();
    return item ? QStringLiteral("other:") + item->metaObject()->className() : QStringLiteral("-");
  }
  // The stops Tab visits from `first` (where the focus is) until it is back there, named by
  // `names`.
  // The page's other stops (its back button, the providers, the window's buttons) are left out.
  QStringList tabChain(const QStringList& names, const QString& first, int most = 30) {
    QStringList chain{focusedStop(names)};
    QStringList all = chain;
    for (int i = 0; i < most; ++i) {
      key(Qt::Key_Tab);
      QTest::qWait(80);
      const QString at = focusedStop(names);
      if (at == first) break;
      all << at;
      if (!at.startsWith(QStringLiteral("other:"))) chain << at;
    }
    std::cout << "Tab: " << all.join(QStringLiteral(" -> ")).toStdString() << std::endl;
    return chain;
  }
  // Tab until the focus is on the stop named `name` (within `root`).
  void tabTo(const QString& name, QQuickItem* root, int most = 30) {
    QQuickItem* target = named(name, root);
    ASSERT_TRUE(target) << name.toStdString();
    const auto on = [&] {
      for (QQuickItem* item = window()->activeFocusItem(); item; item = item->parentItem())
        if (item == target) return true;
      return false;
    };
    for (int i = 0; i < most && !on(); ++i) key(Qt::Key_Tab);
    ASSERT_TRUE(on()) << "Tab never reached " << name.toStdString();
  }
  // What a screen reader says of the error line: its accessible name or its text.
  QString spokenError(QQuickItem* line) const {
    QString spoken;
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
      if (node == nullptr || node->state().invisible) return;
      const QString name = node->text(QAccessible::Name);
      if (!name.isEmpty()) spoken += name + u' ';
      for (int i = 0; i < node->childCount(); ++i) walk(node->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(line));
    return spoken.trimmed();
  }
  // From the welcome page: the sign-in form walked, a wrong password submitted (the error line
  // saying `expectedError` where given), the registration walked and submitted.
  void walkTheForms(const char* look, const QString& expectedError);
};

const QStringList kStops = {"emailField", "passwordField", "togglePassword",     "confirmField",
                            "consentRow", "submitButton",  "forgotPasswordLink", "actionSwitchKey"};

void SignInKeysJourney::walkTheForms(const char* look, const QString& expectedError) {
  QString shown;
  const JourneyUser user = createUser("ada@example.com", "secret12", true);
  ASSERT_FALSE(HasFatalFailure());
  QQuickItem* welcome = waitForPage("WelcomePage", 1500);
  ASSERT_TRUE(welcome);
  tabTo(QStringLiteral("signInLinkKey"), welcome);
  ASSERT_FALSE(HasFatalFailure());
  key(Qt::Key_Return);
  QQuickItem* page = waitForPage("SignInPage");
  ASSERT_TRUE(page);

  // The sign-in form: e-mail, password, its eye, the forgotten-password link, submit, the switch
  // to a registration; then round again.
  tabTo(QStringLiteral("emailField"), page);
  ASSERT_FALSE(HasFatalFailure());
  shot(QStringLiteral("%1_sign_in_email_focused").arg(look));
  const QStringList signIn = tabChain(kStops, QStringLiteral("emailField"));
  EXPECT_EQ(signIn, QStringList({"emailField", "passwordField", "togglePassword",
                                 "forgotPasswordLink", "submitButton", "actionSwitchKey"}))
      << signIn.join(" -> ").toStdString();

  // A wrong password, submitted by Enter in the password field: the error line says so, and a
  // screen reader reads it.
  tabTo(QStringLiteral("emailField"), page);
  ASSERT_FALSE(HasFatalFailure());
  keys(QString::fromStdString(user.email));
  key(Qt::Key_Tab);
  keys(QStringLiteral("wrong-password"));
  key(Qt::Key_Return);
  QQuickItem* errorLine = waitForNamed("errorLine", page, 20000);
  ASSERT_TRUE(errorLine) << "Enter submitted nothing";
  // The line as shown (in English the kit's words), and as read: the same.
  EXPECT_TRUE(waitFor(
      [&] {
        const QQuickItem* text = find(
            [](QQuickItem* i) { return !i->property("text").toString().isEmpty(); }, errorLine);
        shown = text ? text->property("text").toString() : QString();
        return !shown.isEmpty() && (expectedError.isEmpty() || shown == expectedError);
      },
      20000))
      << "the error line says \"" << shown.toStdString() << "\"";
  EXPECT_TRUE(spokenError(errorLine).contains(shown))
      << "the reader hears \"" << spokenError(errorLine).toStdString() << "\", not \""
      << shown.toStdString() << "\"";
  shot(QStringLiteral("%1_sign_in_error").arg(look));

  // The switch to a registration, by keys: e-mail, password and its eye, the confirmation and its
  // eye, the consent, submit, and "Already have an account? Sign in.".
  tabTo(QStringLiteral("actionSwitchKey"), page);
  ASSERT_FALSE(HasFatalFailure());
  key(Qt::Key_Return);
  ASSERT_TRUE(waitForNamed("confirmField", page));
  QTest::qWait(400);
  tabTo(QStringLiteral("emailField"), page);
  ASSERT_FALSE(HasFatalFailure());
  const QStringList registering = tabChain(kStops, QStringLiteral("emailField"));
  EXPECT_EQ(registering,
            QStringList({"emailField", "passwordField", "togglePassword", "confirmField",
                         "togglePassword", "consentRow", "submitButton", "actionSwitchKey"}))
      << registering.join(" -> ").toStdString();
  const AccessibleControls found = accessibleControls(window());
  EXPECT_TRUE(found.unnamed.isEmpty()) << found.unnamed.join("; ").toStdString();
  QQuickItem* switchKey = named(QStringLiteral("actionSwitchKey"), page);
  ASSERT_TRUE(switchKey);
  shot(QStringLiteral("%1_register").arg(look));

  // A registration by keys alone: the fields typed, the consent ticked by Space, Enter on submit;
  // the account is made and the e-mail's verification asked for.
  tabTo(QStringLiteral("emailField"), page);
  ASSERT_FALSE(HasFatalFailure());
  keys(QStringLiteral("new@example.com"));
  tabTo(QStringLiteral("passwordField"), page);
  ASSERT_FALSE(HasFatalFailure());
  keys(QStringLiteral("secret12"));
  tabTo(QStringLiteral("confirmField"), page);
  ASSERT_FALSE(HasFatalFailure());
  keys(QStringLiteral("secret12"));
  tabTo(QStringLiteral("consentRow"), page);
  ASSERT_FALSE(HasFatalFailure());
  key(Qt::Key_Space);
  tabTo(QStringLiteral("submitButton"), page);
  ASSERT_FALSE(HasFatalFailure());
  key(Qt::Key_Return);
  EXPECT_TRUE(waitForMail(QStringLiteral("new@example.com"), "VERIFY_EMAIL"))
      << "the registration by keys made no account";
  shot(QStringLiteral("%1_registered").arg(look));
}

TEST_F(SignInKeysJourney, TheFormsAreWalkedAndSubmittedByKeys) {
  startOnWelcome(2000);
  ASSERT_FALSE(HasFatalFailure());
  walkTheForms("english",
               QStringLiteral("The password is invalid or the user does not have a password"));
}

TEST_F(SignInKeysJourney, TheFormsAreWalkedAndSubmittedByKeysInArabic) {
  QQuickItem* welcome = startOnWelcome(2000);
  ASSERT_TRUE(welcome);
  click(named(QStringLiteral("languageButton"), welcome));
  pickLanguage(QStringLiteral("ar"), QStringLiteral("arabic"));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitFor([] { return QGuiApplication::layoutDirection() == Qt::RightToLeft; }));
  walkTheForms("arabic", QString());
}

}  // namespace
}  // namespace meridale::journeys
