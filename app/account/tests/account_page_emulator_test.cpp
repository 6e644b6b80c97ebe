/*
 * Drives the real account page in a QML window against the auth emulator, with a small local
 * server standing in for Google. One test checks that a refused unlink shows its error; the others
 * go through the dialog that asks the user to sign in again, by password and by Google. Success is
 * judged by a newly fetched token as well as by the dialog's own state. The page finds its
 * services through shared objects, so each test puts them back when it ends.
 */
#include <QDateTime>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <memory>

#include <gtest/gtest.h>

#include <account/account_deletion.h>
#include <firebase/auth_credential.h>
#include <firebase/firebase_auth.h>
#include <firebase/session_store.h>
#include <firebase_testing/auth_environment.h>
#include <services/timer_source.h>
#include <signin/sign_in_services.h>
#include <signin/tazel_google_provider.h>
#include <test_support/event_loop.h>
#include <test_support/run_task.h>

#include "account_context.h"
#include "qml_testing/qml_window.h"
#include "qml_testing/test_view_scope.h"

namespace meridale {
namespace {

using testing::runTask;

// Set up during static initialisation, because gtest has to know its environments before the tests
// run.
testing::AuthEmulatorEnvironment* const local = testing::addAuthEmulatorEnvironment();

TEST(AccountPageEmulatorTest, AnUnlinkTheServiceRefusesShowsItsError) {
  // The emulator keeps accounts between tests, and each test creates the same address again.
  local->emulator.resetAccounts();
  const FirebaseOptions options = testing::emulatorOptions(&local->emulator);
  // A session store of its own keeps this client's session apart from that of `other`, as on two
  // devices.
  FirebaseAuth auth(options, std::make_shared<MemorySessionStore>());
  runTask(auth.createUserWithEmailAndPassword("ada@example.com", "secret1"));
  {
    // The same account deleted on another device: the service refuses this session's unlink.
    FirebaseAuth other(options, std::make_shared<MemorySessionStore>());
    runTask(other.signInWithEmailAndPassword("ada@example.com", "secret1"));
    // Removes the account on the service only; `auth` still holds its session and learns of the
    // loss when it next asks.
    runTask(other.deleteUser());
  }
  // The context gets a plain pointer to a local object, so it has to be reset before this test
  // returns.
  AccountContext::instance()->setAuth(&auth, {"password", "google.com"});

  testing::QmlWindow ui(QSize(420, 900));
  QQuickItem* page = ui.loadType("AccountPage");
  ASSERT_TRUE(page);

  auto* dialog = page->findChild<QObject*>(QStringLiteral("unlinkDialog"));
  ASSERT_NE(dialog, nullptr);
  dialog->setProperty("providerId", QStringLiteral("password"));
  // Emits the dialog's signal directly, so the test does not depend on the layout of its buttons.
  QMetaObject::invokeMethod(dialog, "accepted");
  // The refusal comes back over the network, so the event loop must run until the text appears.
  EXPECT_TRUE(
      testing::waitUntil([&] { return !page->property("unlinkError").toString().isEmpty(); }));
  auto* line = page->findChild<QQuickItem*>(QStringLiteral("unlinkError"));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->property("text").toString(), page->property("unlinkError").toString());
  // The page goes first, while the objects it is bound to still exist; then the context lets go of
  // `auth`.
  delete page;
  AccountContext::instance()->setAuth(nullptr, {});
}

// An unsigned provider token as the emulator takes it.
std::string providerIdToken(const std::string& sub, const std::string& email) {
  const Json claims = {{"sub", sub}, {"email", email}, {"email_verified", true}};
  const auto part = [](const std::string& text) {
    return QByteArray::fromStdString(text)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .toStdString();
  };
  return part(R"({"alg":"none"})") + "." + part(claims.dump()) + ".";
}

// Google as the browser sign-in meets it: the browser comes back to the loopback redirect with
// a code (or the user's refusal), and the token endpoint hands out the ID token of the Google
// account the test names.
class FakeGoogle {
 public:
  FakeGoogle() {
    // The ID token is read at each request, so signsInAs() also takes effect between two sign-ins
    // of one test.
    server.route("/token", QHttpServerRequest::Method::Post, [this](const QHttpServerRequest&) {
      const Json answer = {{"access_token", "google-access"}, {"id_token", idToken}};
      return QHttpServerResponse("application/json", QByteArray::fromStdString(answer.dump()));
    });
    // Port 0 lets the system choose a free one, which settings() then puts into the token address.
    port = server.listen(QHostAddress::LocalHost, 0);
  }
  GoogleSignInSettings settings() const {
    GoogleSignInSettings s{.clientId = "client-1.apps", .clientSecret = "secret-1"};
    s.port = 0;
    s.tokenEndpoint = QUrl(QStringLiteral("http://127.0.0.1:%1/token").arg(port));
    // Not contacted: opener() only reads the query of this address and answers in the browser's
    // place.
    s.authorizationEndpoint = QUrl("https://accounts.example/auth");
    return s;
  }
  DesktopGoogleSignIn::OpenBrowser opener() {
    return [this](const QUrl& url) {
      const QUrlQuery consent(url);
      // The redirect address is decoded because it is used as a URL. The state goes back into a
      // query, so it keeps its encoding: decoding "%2B" to "+" could change its meaning and the
      // answer would no longer match.
      const QString back = consent.queryItemValue("redirect_uri", QUrl::FullyDecoded) + "/?" +
                           (declines ? "error=access_denied" : "code=c1") +
                           "&state=" + consent.queryItemValue("state", QUrl::FullyEncoded);
      // Answers from the event loop, after the opener has returned, as a real browser would. The
      // address is captured by value because the local is gone by then.
      QTimer::singleShot(0, [this, back] {
        QNetworkReply* reply = network.get(QNetworkRequest(QUrl(back)));
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
      });
      return true;
    };
  }
  // The subject is made from the address, so the same address stands for the same Google account
  // and another address for a different one.
  void signsInAs(const std::string& email) { idToken = providerIdToken("google-" + email, email); }

  QHttpServer server;
  quint16 port = 0;
  std::string idToken;
  bool declines = false;
  QNetworkAccessManager network;
};

// "Verify that it's you" over a user with a password and Google, against the auth emulator.
class ReauthenticateDialogTest : public ::testing::Test {
 protected:
  // Prepares one user with both a password and Google, makes the sign-in old, then opens the
  // dialog. The steps depend on this order: the Google token must exist before it is linked, and
  // the services must be in place before the page loads.
  void SetUp() override {
    local->emulator.resetAccounts();
    options = testing::emulatorOptions(&local->emulator);
    auth = std::make_unique<FirebaseAuth>(options, std::make_shared<MemorySessionStore>());
    runTask(auth->createUserWithEmailAndPassword("ada@example.com", "secret1"));
    google.signsInAs("ada.google@example.com");
    runTask(auth->linkWithCredential(GoogleAuthProvider::credential(google.idToken, "a")));
    provider = std::make_unique<TazelGoogleProvider>(*auth, google.settings(), TimerSource::qt(),
                                                     google.opener());
    testing::testViewScope().provide(
        SignInViewServices{.auth = [this] { return auth.get(); },
                           .googleProvider = [this] { return provider.get(); }});
    AccountContext::instance()->setAuth(auth.get(), {"password", "google.com"});
    // Done before the dialog opens, so a fresh token at the end of a test can only come from the
    // sign-in made there.
    ageSignIn();

    page = ui.loadType("AccountPage");
    ASSERT_TRUE(page);
    dialog = page->findChild<QObject*>(QStringLiteral("reauthDialog"));
    ASSERT_NE(dialog, nullptr);
    // What the deletion does when the service calls the sign-in old.
    emit AccountContext::instance()->reauthenticationRequested();
    // The dialog opens over several turns of the event loop, and input sent earlier could miss it.
    ASSERT_TRUE(testing::waitUntil([&] { return dialog->property("opened").toBool(); }));
    // A popup's content is placed in the window's overlay and not under the page, so items are
    // looked up from here.
    content = dialog->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(content, nullptr);
  }
  void TearDown() override {
    delete page;
    AccountContext::instance()->setAuth(nullptr, {});
    testing::restoreInertViewServices();
  }

  // The service's record of the sign-in made ten minutes old, by its own clock.
  void ageSignIn() {
    // 10 * 60 * 1000 = 600000 ms, well past the three minutes at which a sign-in stops counting as
    // fresh.
    const auto tenMinutesAgo = QDateTime::currentMSecsSinceEpoch() - 10 * 60 * 1000;
    const Json body = {{"localId", auth->currentUser()->uid},
                       {"lastLoginAt", std::to_string(tenMinutesAgo)}};
    const auto answer = testing::httpRequest(
        "POST",
        local->emulator.url(
            "/identitytoolkit.googleapis.com/v1/projects/demo-meridale/accounts:update"),
        QByteArray::fromStdString(body.dump()),
        {{"Authorization", "Bearer owner"}, {"Content-Type", "application/json"}});
    ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
    // Confirms the starting point: without it, a later check for freshness could pass with no new
    // sign-in.
    ASSERT_FALSE(freshByTheService());
  }
  // `true` asks for a new token, so the times in it are what the service holds now and not those
  // of a cached one.
  bool freshByTheService() { return signInIsFresh(runTask(auth->getIdToken(true))); }

  QQuickItem* item(const char* name) { return testing::findItem(content, name); }
  // A missing item counts as not shown, so this can be polled before the item exists.
  bool shown(const char* name) {
    QQuickItem* found = item(name);
    return found && found->isVisible();
  }
  void click(QQuickItem* target) {
    // A failed assertion leaves only this helper; the calling test goes on with the failure
    // recorded.
    ASSERT_NE(target, nullptr);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(&ui.window, Qt::LeftButton, {}, centre.toPoint());
  }
  // Clicks into the field and types, as a user does.
  void typeInto(const char* field, const QString& text) {
    QQuickItem* input = testing::findItem(item(field), QStringLiteral("input"));
    click(input);
    // Keys go to whichever item has the focus, so typing has to wait for it.
    ASSERT_TRUE(testing::waitUntil([&] { return input->hasActiveFocus(); }));
    // Cleared first, because the password test types into the same field twice and the text would
    // otherwise be joined.
    input->setProperty("text", QString());
    // toLatin1() limits this to Latin-1 text, which covers the addresses and passwords used here.
    for (const QChar c : text) QTest::keyClick(&ui.window, c.toLatin1());
  }
  // Waits for the dialog to close and returns false if it stays open until the time limit.
  bool closed() {
    return testing::waitUntil([&] { return !dialog->property("visible").toBool(); });
  }

  // Declaration order matters. The provider uses `auth` and calls back into `google`, so it is
  // declared after both and destroyed before them.
  FirebaseOptions options;
  std::unique_ptr<FirebaseAuth> auth;
  FakeGoogle google;
  std::unique_ptr<TazelGoogleProvider> provider;
  testing::QmlWindow ui{QSize(420, 900)};
  QQuickItem* page = nullptr;
  QObject* dialog = nullptr;
  QQuickItem* content = nullptr;
};

TEST_F(ReauthenticateDialogTest, IsASignInFormThatSignsTheSameUserInAgainWithOnePassword) {
  EXPECT_TRUE(shown("emailField"));
  EXPECT_TRUE(shown("passwordField"));
  EXPECT_FALSE(shown("confirmField"));
  EXPECT_TRUE(shown("forgotPasswordLink"));
  EXPECT_EQ(item("forgotPasswordLink")->property("text").toString(), "Forgotten password?");
  EXPECT_EQ(item("submitButton")->property("text").toString(), "Delete account");
  EXPECT_TRUE(shown("oauthButtons"));

  // A wrong password: the service's refusal in the form, the dialog stays.
  typeInto("emailField", "ada@example.com");
  typeInto("passwordField", "wrong1");
  QTest::keyClick(&ui.window, Qt::Key_Return);
  // The form reports the refusal only after the service has answered.
  ASSERT_TRUE(testing::waitUntil([&] { return shown("errorLine"); }));
  EXPECT_EQ(item("errorLine")->property("text").toString(),
            "The password is invalid or the user does not have a password");
  EXPECT_TRUE(dialog->property("visible").toBool());

  // The right one, typed once and sent with the button.
  typeInto("passwordField", "secret1");
  click(item("submitButton"));
  EXPECT_TRUE(closed());
  EXPECT_TRUE(dialog->property("succeeded").toBool());
  EXPECT_TRUE(freshByTheService());
}

TEST_F(ReauthenticateDialogTest, GoogleFailuresShowTheirTextAndAnotherAccountLeavesNoUserBehind) {
  // The button is found by its provider id, so the test does not depend on the order of the
  // buttons.
  const auto buttons = testing::descendants(item("oauthButtons"));
  QQuickItem* well = nullptr;
  for (QQuickItem* candidate : buttons) {
    if (candidate->property("providerId").toString() == "google.com") well = candidate;
  }
  ASSERT_NE(well, nullptr);

  // Another Google account: refused with its text, and not made on the service.
  google.signsInAs("stranger@example.com");
  click(well);
  ASSERT_TRUE(testing::waitUntil([&] { return shown("providerError"); }));
  EXPECT_EQ(item("providerError")->property("text").toString(),
            "This is another account. Sign in with the account you are signed in with now.");
  EXPECT_TRUE(dialog->property("visible").toBool());
  // A separate client signs in with the stranger's token. Being told that the user is new proves
  // that the refused attempt created no account; this probe creates one itself.
  FirebaseAuth probe(options, std::make_shared<MemorySessionStore>());
  EXPECT_TRUE(
      runTask(probe.signInWithCredential(GoogleAuthProvider::credential(google.idToken, "a")))
          .isNewUser);

  // The browser sign-in declined.
  google.declines = true;
  // The error may show before the provider has finished, so the next click waits until it is free
  // again.
  ASSERT_TRUE(testing::waitUntil([&] { return !provider->isSigningIn(); }));
  click(well);
  // Waits for the new text, because the line is already visible from the refusal before.
  ASSERT_TRUE(testing::waitUntil([&] {
    return item("providerError")->property("text").toString() ==
           "The Google sign-in was cancelled.";
  }));
  EXPECT_TRUE(dialog->property("visible").toBool());

  // The account's own Google sign-in closes it, signed in again.
  google.declines = false;
  // The address linked in SetUp(), so this token names the Google account that belongs to the
  // signed-in user.
  google.signsInAs("ada.google@example.com");
  ASSERT_TRUE(testing::waitUntil([&] { return !provider->isSigningIn(); }));
  click(well);
  EXPECT_TRUE(closed());
  EXPECT_TRUE(dialog->property("succeeded").toBool());
  EXPECT_TRUE(freshByTheService());
}

}  // namespace
}  // namespace meridale
