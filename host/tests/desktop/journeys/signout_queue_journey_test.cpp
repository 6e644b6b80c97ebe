// A change made while the cloud is out of reach outlives a sign-out: the confirmation says it
// has not reached the cloud yet, another account signed in on this desktop neither sees nor
// sends it, and it reaches the cloud when its own account signs in again.

#include <firebase_testing/emulators.h>

#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>

#include "journey.h"

namespace meridale::journeys {
namespace {

class SignOutQueueJourney : public Journey {
 protected:
  // From home: the settings by Alt+Comma, "Log out", the confirmation read and shot, confirmed;
  // gives the confirmation's texts and waits for the welcome page.
  QStringList signOutFromTheSettings(const QString& shotName) {
    QStringList texts;
    key(Qt::Key_Comma, Qt::AltModifier);
    QQuickItem* settings = waitForPage("SettingsPage");
    if (!settings) return texts;
    QQuickItem* logOut = waitForNamed("logOutButton", settings);
    if (!logOut) return texts;
    for (int i = 0; i < 10 && centreOf(logOut).y() > window()->height() - 20; ++i) {
      wheel(settings, -240);
      QTest::qWait(200);
    }
    click(logOut);
    QQuickItem* confirm = waitForNamed("confirmButton");
    if (!confirm) return texts;
    QTest::qWait(500);  // the sheet's spring
    shot(shotName);
    for (QQuickItem* item :
         findAll([](QQuickItem* i) { return !i->property("text").toString().isEmpty(); })) {
      texts << item->property("text").toString();
    }
    click(confirm);
    EXPECT_TRUE(waitForPage("WelcomePage", 2000)) << "the sign-out did not end on the welcome page";
    return texts;
  }

  static QString pendingNotice(const QStringList& texts) {
    for (const QString& text : texts) {
      const auto at = text.indexOf(QStringLiteral("not reached the cloud yet"));
      if (at >= 0) return text.mid(text.lastIndexOf(QLatin1Char('\n'), at) + 1);
    }
    return {};
  }

  std::optional<std::string> cloudNameOf(const QString& path) {
    const auto stored = readDocument(path);
    if (!stored) return std::nullopt;
    return stored->value("name", "");
  }
};

TEST_F(SignOutQueueJourney, AnEditWaitingForTheCloudReachesItAtItsAccountsNextSignIn) {
  const JourneyUser ada =
      reachHome("Ada", "Europe/Lisbon", {{"queue_tokyo", "Aiko", "Asia/Tokyo", 35.68, 139.69}});
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitForText(QStringLiteral("Aiko")));
  dismissSigns(5000);

  // The document database goes out of reach; the session stays, home stands from the cache.
  stopProgram();
  const QByteArray reachable = qgetenv("MERIDALE_FIRESTORE_EMULATOR_HOST");
  const auto unreachable = QStringLiteral("127.0.0.1:%1").arg(testing::freeLoopbackPorts(1)[0]);
  qputenv("MERIDALE_FIRESTORE_EMULATOR_HOST", unreachable.toUtf8());
  startProgram();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitForType("MyView", nullptr, 20000)) << "home did not come back from the cache";
  dismissSigns(3000);

  // Aiko renamed on her edit page; the cloud cannot hear of it.
  QQuickItem* details = openDetailsOf(QStringLiteral("Aiko"));
  ASSERT_TRUE(details);
  // The actions are at the foot of the page.
  QQuickItem* scroller = waitForNamed("detailsScroller", details);
  ASSERT_TRUE(scroller);
  for (int i = 0; i < 12; ++i) {
    wheel(scroller, -120);
    QTest::qWait(30);
  }
  QTest::qWait(600);
  click(waitForNamed("editAction", details));
  QQuickItem* edit = waitForPage("EditEntityPage");
  ASSERT_TRUE(edit);
  type(waitForNamed("nameField", edit), QStringLiteral(" Sato"));
  click(named("saveButton", edit));
  ASSERT_TRUE(waitFor([&] { return ofType("EditEntityPage") == nullptr; }))
      << "the edit page stayed";
  backToHome();
  ASSERT_TRUE(waitForText(QStringLiteral("Aiko Sato"))) << "home does not show the edit";

  // The confirmation counts what has not reached the cloud and says when it goes.
  const QString notice = pendingNotice(signOutFromTheSettings(QStringLiteral("confirmation")));
  ASSERT_FALSE(HasFatalFailure());
  const QRegularExpression said(QStringLiteral(
      "^([0-9]+) changes? ha(s|ve) not reached the cloud yet\\. (It|They) stays? on this "
      "computer and (is|are) sent the next time you sign in to this account\\.$"));
  const auto match = said.match(notice);
  EXPECT_TRUE(match.hasMatch()) << "the confirmation said: " << notice.toStdString();
  EXPECT_GE(match.captured(1).toInt(), 1);
  EXPECT_EQ(cloudNameOf(QStringLiteral("entities/queue_tokyo")), "Aiko");

  // Another account on this desktop, with the cloud back.
  stopProgram();
  qputenv("MERIDALE_FIRESTORE_EMULATOR_HOST", reachable);
  const JourneyUser bea = createOnboardedUser("Bea", "Asia/Kolkata", "bea@example.com");
  ASSERT_FALSE(bea.uid.empty());
  startProgram();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitForPage("WelcomePage"));
  signInToHome(bea);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitForText(QStringLiteral("Bea"), waitForType("MyView")));
  dismissSigns(5000);
  // Time for writes that were wrongly let go with Bea's session to land.
  QTest::qWait(3000);
  shot("another_account");
  EXPECT_FALSE(withText(QStringLiteral("Aiko Sato"))) << "Bea sees Ada's edit";
  for (const auto& [path, document] : readCollection("entities")) {
    EXPECT_NE(document.value("name", ""), "Aiko Sato") << path << " carries Ada's edit";
  }
  const auto beaAccount = readDocument(QStringLiteral("accounts/%1").arg(bea.uid.c_str()));
  ASSERT_TRUE(beaAccount);
  EXPECT_EQ(beaAccount->dump().find("Aiko"), std::string::npos) << beaAccount->dump();
  const QString beaNotice =
      pendingNotice(signOutFromTheSettings(QStringLiteral("bea_confirmation")));
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(beaNotice.isEmpty())
      << "Bea's confirmation counts Ada's changes: " << beaNotice.toStdString();
  EXPECT_EQ(cloudNameOf(QStringLiteral("entities/queue_tokyo")), "Aiko");

  // Ada again: her edit reaches the cloud and her home shows it.
  signInToHome(ada);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(waitFor(
      [&] { return cloudNameOf(QStringLiteral("entities/queue_tokyo")) == "Aiko Sato"; }, 30000))
      << "the edit did not reach the cloud at Ada's next sign-in";
  EXPECT_TRUE(waitForText(QStringLiteral("Aiko Sato")));
  shot("ada_again");
}

}  // namespace
}  // namespace meridale::journeys
