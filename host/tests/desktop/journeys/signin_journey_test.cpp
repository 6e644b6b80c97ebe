#include <QTest>

#include "journey.h"

namespace meridale::journeys {
namespace {

using SignInJourney = Journey;

// Signed out from the settings, then in again: a wrong password first, told once in the kit's
// words; then the right one leads home at once (the tray step was answered the first time).
TEST_F(SignInJourney, AUserSignsOutAndSignsInAgain) {
  const JourneyUser user = reachHome();
  ASSERT_FALSE(HasFatalFailure());

  // Alt+Comma opens the settings, as the menu entry would.
  key(Qt::Key_Comma, Qt::AltModifier);
  QQuickItem* settings = waitForPage("SettingsPage");
  ASSERT_TRUE(settings);
  QQuickItem* logOut = waitForNamed("logOutButton", settings);
  ASSERT_TRUE(logOut);
  // Scrolled into view when the window is short.
  for (int i = 0; i < 10 && centreOf(logOut).y() > window()->height() - 20; ++i) {
    wheel(settings, -240);
    QTest::qWait(200);
  }
  shot("settings");
  click(logOut);
  QQuickItem* confirm = waitForNamed("confirmButton");
  ASSERT_TRUE(confirm);
  QTest::qWait(500);  // the sheet's spring
  shot("log_out_confirmation");
  click(confirm);

  QQuickItem* welcome = waitForPage("WelcomePage", 2000);
  ASSERT_TRUE(welcome);
  EXPECT_TRUE(readCollection("entities").count(user.uid)) << "the sign-out lost the own card";

  // A wrong password.
  JourneyUser wrong = user;
  wrong.password = "not-the-password";
  signIn(wrong);
  ASSERT_FALSE(HasFatalFailure());
  QQuickItem* signInPage = ofType("SignInPage");
  ASSERT_TRUE(signInPage);
  const QString expected =
      QStringLiteral("The password is invalid or the user does not have a password");
  QQuickItem* errorLine = waitForNamed("errorLine", signInPage);
  ASSERT_TRUE(errorLine);
  EXPECT_TRUE(waitFor([&] { return withText(expected, errorLine) != nullptr; }, 20000))
      << "the error line does not say " << expected.toStdString();
  QTest::qWait(500);
  shot("wrong_password");
  // Said once, in the error line: no snack bar repeats it.
  for (QQuickItem* item : findAll([](QQuickItem* i) {
         return i->property("text").toString().contains(QStringLiteral("password is invalid"));
       })) {
    EXPECT_TRUE(item == errorLine || errorLine->isAncestorOf(item))
        << "the error is said again by a " << item->metaObject()->className();
  }
  EXPECT_FALSE(find([](QQuickItem* item) {
    const QString text = item->property("text").toString();
    return text.contains(QStringLiteral("INVALID_")) || text.contains(QStringLiteral("auth/"));
  }));

  // The right password: home, without the tray step again.
  QQuickItem* password = named("passwordField", signInPage);
  ASSERT_TRUE(password);
  type(password, QString());
  key(Qt::Key_A, Qt::ControlModifier);
  keys(QString::fromStdString(user.password));
  click(named("submitButton", signInPage));
  ASSERT_TRUE(waitFor([&] {
    return ofType("HomePageWrapper") != nullptr || ofType("SystemTrayPage") != nullptr;
  })) << "signed in again, neither home nor the tray step came";
  EXPECT_FALSE(ofType("SystemTrayPage")) << "the tray step came again";
  ASSERT_TRUE(waitForPage("HomePageWrapper", 1000));
  shot("home_again");
  EXPECT_TRUE(waitForText(QString::fromStdString(user.name), waitForType("MyView")));
}

// From the sign-in page's "forgot password" link: Enter in the empty field sends the empty address
// as typed and the service's refusal shows under it; the button with the address sends the mail,
// and the page says so.
TEST_F(SignInJourney, AForgottenPasswordGetsItsResetMail) {
  const JourneyUser user = createOnboardedUser();
  ASSERT_FALSE(HasFatalFailure());
  QQuickItem* welcome = startOnWelcome();
  ASSERT_TRUE(welcome);
  click(waitForNamed("signInLink", welcome));
  QQuickItem* signInPage = waitForPage("SignInPage");
  ASSERT_TRUE(signInPage);
  click(waitForNamed("forgotPasswordLink", signInPage));
  QQuickItem* page = waitForPage("TazelForgotPasswordPage");
  ASSERT_TRUE(page);
  QQuickItem* view = waitForNamed("forgotPasswordView", page);
  ASSERT_TRUE(view);
  QQuickItem* field = named("emailField", view);
  ASSERT_TRUE(field);

  type(field, QString());
  key(Qt::Key_Return);
  QQuickItem* errorLine = waitForNamed("errorLine", view, 20000);
  ASSERT_TRUE(errorLine);
  // The service's bare code is never shown: the field's own text says what is missing.
  EXPECT_TRUE(waitFor([&] {
    return errorLine->property("text").toString() == "Email is required";
  })) << errorLine->property("text").toString().toStdString();
  QTest::qWait(300);
  shot("empty_address_refused");
  QQuickItem* reset = named("resetButton", view);
  ASSERT_TRUE(reset);
  EXPECT_TRUE(reset->isVisible());

  keys(QString::fromStdString(user.email));
  click(reset);
  ASSERT_TRUE(waitForNamed("sentText", view, 20000)) << "the page never said sent";
  EXPECT_FALSE(errorLine->isVisible());
  EXPECT_FALSE(reset->isVisible());
  EXPECT_FALSE(field->isVisible());
  QTest::qWait(300);
  shot("reset_mail_sent");
  EXPECT_TRUE(waitForMail(QString::fromStdString(user.email), "PASSWORD_RESET"));

  click(named("goBack", view));
  EXPECT_TRUE(waitForPage("SignInPage"));
}

}  // namespace
}  // namespace meridale::journeys
