#include <QDateTime>
#include <QTest>

#include "journey.h"

namespace meridale::journeys {
namespace {

class AccountJourney : public Journey {
 protected:
  // The service's record of the user's last sign-in made ten minutes old, by its own clock, so
  // that a deletion asks for a new one.
  void ageSignIn(const JourneyUser& user) {
    const auto tenMinutesAgo = QDateTime::currentMSecsSinceEpoch() - 10 * 60 * 1000;
    const Json body = {{"localId", user.uid}, {"lastLoginAt", std::to_string(tenMinutesAgo)}};
    const auto answer = testing::httpRequest(
        "POST",
        cloud().auth.url(
            "/identitytoolkit.googleapis.com/v1/projects/demo-meridale/accounts:update"),
        QByteArray::fromStdString(body.dump()),
        {{"Authorization", "Bearer owner"}, {"Content-Type", "application/json"}});
    ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
  }
  // Whether the user's password still signs in on the service.
  bool canSignIn(const JourneyUser& user) {
    const Json body = {{"email", user.email}, {"password", user.password}};
    const auto answer = testing::httpRequest(
        "POST",
        cloud().auth.url("/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword?key=k"),
        QByteArray::fromStdString(body.dump()), {{"Content-Type", "application/json"}});
    return answer.status == 200;
  }
  bool inView(QQuickItem* item) const {
    const QPointF bottom = item->mapToScene(QPointF(0, item->height()));
    return bottom.y() <= window()->height() - 8;
  }
  // Turns the wheel over `area` until `item` is in the window.
  void scrollTo(QQuickItem* item, QQuickItem* area) {
    ASSERT_TRUE(area);
    for (int turn = 0; turn < 40 && !inView(item); ++turn) {
      wheel(area);
      waitFor([&] { return inView(item); }, 200);
    }
    QTest::qWait(500);  // the flick settles
    ASSERT_TRUE(inView(item));
  }
};

TEST_F(AccountJourney, TheUserDeletesTheAccountSigningInAgainAndEndsOnWelcomeWithNothingLeft) {
  const JourneyUser user = reachHome();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(readDocument(QString::fromStdString("accounts/" + user.uid)));

  // Home → settings → account, past the home screen's first sign.
  if (waitFor([&] { return withText(QStringLiteral("Dismiss")) != nullptr; }, 5000)) {
    click(withText(QStringLiteral("Dismiss")));
    ASSERT_TRUE(waitFor([&] { return withText(QStringLiteral("Dismiss")) == nullptr; }));
    QTest::qWait(500);  // the sign's layer fades out
  }
  const auto settingsButton = [&] {
    return find([](QQuickItem* item) {
      return isType(item, "SecondaryButton") && item->property("icon").toString() == "settings";
    });
  };
  ASSERT_TRUE(waitFor([&] { return settingsButton() != nullptr; }));
  click(settingsButton());
  shot("settings_pressed");
  QQuickItem* settings = waitForPage("SettingsPage");
  ASSERT_TRUE(settings);
  click(waitForNamed("accountRow", settings));
  QQuickItem* account = waitForPage("AccountPage");
  ASSERT_TRUE(account);
  shot("account");

  // Long enough ago that the service wants a new sign-in before it deletes anything.
  ageSignIn(user);
  ASSERT_FALSE(HasFatalFailure());
  QQuickItem* deleteButton = waitForNamed("deleteButton", account);
  ASSERT_TRUE(deleteButton);
  // Turned over a tile: the e-mail field in the middle of the page takes the wheel itself.
  scrollTo(deleteButton, named("copyUserId", account));
  ASSERT_FALSE(HasFatalFailure());
  shot("account_delete");
  click(deleteButton);
  QQuickItem* confirm = waitForNamed("confirmButton");
  ASSERT_TRUE(confirm);
  QTest::qWait(400);  // the sheet's entrance
  shot("confirm");
  click(confirm);

  // "Verify that it's you": a sign-in form with one password and the forgot link.
  QQuickItem* login = waitForNamed("loginView");
  ASSERT_TRUE(login);
  QTest::qWait(300);
  EXPECT_FALSE(named("confirmField", login));
  EXPECT_TRUE(named("forgotPasswordLink", login));
  EXPECT_TRUE(readDocument(QString::fromStdString("accounts/" + user.uid)))
      << "nothing is erased before the new sign-in";
  type(named("emailField", login), QString::fromStdString(user.email));
  type(named("passwordField", login), QString::fromStdString(user.password));
  shot("verify_its_you");
  click(named("submitButton", login));

  // Deleted: the welcome page, and nothing of the user in the cloud.
  QQuickItem* welcome = waitForPage("WelcomePage", 2000);
  ASSERT_TRUE(welcome);
  shot("welcome");
  for (const auto& path :
       {"accounts/" + user.uid, "entities/" + user.uid, "onboarding/" + user.uid}) {
    EXPECT_FALSE(readDocument(QString::fromStdString(path))) << path;
  }
  for (const auto& [id, entity] : readCollection("entities")) {
    EXPECT_EQ(entity.value("owner", std::string()) == user.uid, false) << id;
  }
  EXPECT_FALSE(canSignIn(user));

  // And so after a restart.
  restartProgram();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(waitForPage("WelcomePage", 0));
}

}  // namespace
}  // namespace meridale::journeys
