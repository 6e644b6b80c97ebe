/*
 * Drives the desktop Google sign-in end to end over real loopback sockets, with the two outer
 * parties replaced. FakeBrowser takes the consent address from the client and later requests the
 * redirect address with the answers a test has queued; FakeTokenEndpoint records each posted form
 * and accepts or refuses the code. Time comes from a ManualTimerSource, so the five-minute limit
 * passes at once when a test advances it. A page may reach the browser after the credentials are
 * returned, so tests wait for it with qWaitFor().
 */
#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <memory>
#include <optional>

#include <firebase/firebase_auth.h>
#include <firebase/session_store.h>
#include <services/timer_source.h>
#include <test_support/run_task.h>

#include "signin/desktop_google_sign_in.h"
#include "signin/tazel_google_provider.h"

namespace meridale {
namespace {

using namespace std::chrono_literals;
using testing::runTask;

// Google's token endpoint as the test wants it to answer.
class FakeTokenEndpoint {
 public:
  FakeTokenEndpoint() {
    // The handler reads accept at each request, so a test can change the outcome after the server
    // has started.
    server.route("/token", QHttpServerRequest::Method::Post, [this](const QHttpServerRequest& r) {
      forms.push_back(QUrlQuery(QString::fromUtf8(r.body())));
      if (!accept) {
        return QHttpServerResponse("application/json", R"({"error":"invalid_grant"})",
                                   QHttpServerResponder::StatusCode::BadRequest);
      }
      return QHttpServerResponse("application/json",
                                 R"({"access_token":"ya29.token","id_token":"eyJ.id.token"})");
    });
    port = server.listen(QHostAddress::LocalHost, 0);
  }
  QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/token").arg(port)); }

  QHttpServer server;
  quint16 port = 0;
  bool accept = true;
  // One entry for each exchange, so an empty list proves that no code was sent.
  std::vector<QUrlQuery> forms;
};

// The user's browser: opens the consent page and, as Google would, comes back to the redirect
// address with what the test says.
class FakeBrowser {
 public:
  // What comes back: a query for the redirect built from the consent request's own state.
  std::vector<std::function<QString(const QUrlQuery& consent)>> answers;
  std::vector<QUrl> opened;
  std::vector<QByteArray> pages;
  std::vector<int> statuses;
  // What the opener returns; the address is recorded in opened either way.
  bool opens = true;

  // The returned function captures this, so the browser has to outlive the client that holds it.
  DesktopGoogleSignIn::OpenBrowser opener() {
    return [this](const QUrl& url) {
      opened.push_back(url);
      const QUrlQuery consent(url);
      const QString redirect = consent.queryItemValue("redirect_uri", QUrl::FullyDecoded);
      // Later, as a browser would: one request after the other.
      QTimer::singleShot(0, [this, consent, redirect] { visit(consent, redirect, 0); });
      return opens;
    };
  }

 private:
  // Sends the next request only when the one before has finished, so pages keep the order of
  // answers. The chain ends when index reaches answers.size(); with no answers the browser stays
  // silent, as in the timeout test.
  void visit(QUrlQuery consent, QString redirect, std::size_t index) {
    if (index >= answers.size()) return;
    QNetworkReply* reply =
        network.get(QNetworkRequest(QUrl(redirect + "/?" + answers[index](consent))));
    QObject::connect(reply, &QNetworkReply::finished, [this, reply, consent, redirect, index] {
      pages.push_back(reply->readAll());
      statuses.push_back(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
      reply->deleteLater();
      visit(consent, redirect, index + 1);
    });
  }
  QNetworkAccessManager network;
};

// The state is added in its encoded form because the result is pasted straight into an address.
QString withState(const QUrlQuery& consent, const QString& rest) {
  return rest + "&state=" + consent.queryItemValue("state", QUrl::FullyEncoded);
}

class DesktopGoogleSignInTest : public ::testing::Test {
 protected:
  // Without a source the client uses the fixture's timers, which a test can advance by hand.
  std::unique_ptr<DesktopGoogleSignIn> client(std::shared_ptr<TimerSource> source = {}) {
    GoogleSignInSettings settings{.clientId = "client-1.apps", .clientSecret = "secret-1"};
    settings.port = 0;  // any free port, so tests never collide
    settings.tokenEndpoint = tokens.url();
    settings.authorizationEndpoint = QUrl("https://accounts.example/auth");
    return std::make_unique<DesktopGoogleSignIn>(settings, source ? source : timers,
                                                 browser.opener());
  }

  FakeTokenEndpoint tokens;
  FakeBrowser browser;
  std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
};

TEST_F(DesktopGoogleSignInTest, AGoodCodeGivesTheTokensAndThenTheSuccessPage) {
  // %2F is an encoded slash: the listener must decode the code to 4/abc, and the exchange must
  // encode it again.
  browser.answers.push_back([](const QUrlQuery& c) { return withState(c, "code=4%2Fabc"); });
  const auto signIn = client();
  const std::optional<GoogleCredentials> credentials = runTask(signIn->signInOnline());

  ASSERT_TRUE(credentials.has_value());
  EXPECT_EQ(credentials->accessToken, "ya29.token");
  EXPECT_EQ(credentials->idToken, "eyJ.id.token");
  ASSERT_EQ(browser.opened.size(), 1u);
  const QUrlQuery consent(browser.opened[0]);
  EXPECT_EQ(browser.opened[0].host(), "accounts.example");
  EXPECT_EQ(consent.queryItemValue("client_id"), "client-1.apps");
  EXPECT_EQ(consent.queryItemValue("response_type"), "code");
  EXPECT_EQ(consent.queryItemValue("scope", QUrl::FullyDecoded), "openid email profile");
  EXPECT_TRUE(
      consent.queryItemValue("redirect_uri", QUrl::FullyDecoded).startsWith("http://127.0.0.1:"));
  // randomToken() gives 43 characters, so 40 is a lower bound.
  EXPECT_GE(consent.queryItemValue("state").size(), 40);
  EXPECT_EQ(consent.queryItemValue("code_challenge_method"), "S256");

  // The exchange proves the PKCE verifier and sends the code the browser brought back.
  ASSERT_EQ(tokens.forms.size(), 1u);
  const QUrlQuery& form = tokens.forms[0];
  EXPECT_EQ(form.queryItemValue("code", QUrl::FullyDecoded), "4/abc");
  EXPECT_EQ(form.queryItemValue("grant_type"), "authorization_code");
  EXPECT_EQ(form.queryItemValue("client_secret"), "secret-1");
  // Both addresses must be equal, port included, although the port is chosen at run time.
  EXPECT_EQ(form.queryItemValue("redirect_uri", QUrl::FullyDecoded),
            consent.queryItemValue("redirect_uri", QUrl::FullyDecoded));
  const QByteArray verifier = form.queryItemValue("code_verifier").toLatin1();
  // Hashing the verifier that was posted must give the challenge that went through the browser.
  EXPECT_EQ(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals),
            consent.queryItemValue("code_challenge").toLatin1());

  // The page is written before the credentials are returned, but its bytes still need the event
  // loop to reach the browser.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !browser.pages.empty(); }, 5000));
  ASSERT_EQ(browser.pages.size(), 1u);
  EXPECT_TRUE(browser.pages[0].contains("Signed in"));
  EXPECT_TRUE(browser.pages[0].contains("You can close this tab."));
  // A limit left running would still count here; it is cancelled once the redirect is in.
  EXPECT_EQ(timers->pendingCount(), 0);
}

// The first two requests carry a wrong state and none at all. Both get a 400 and must not end the
// wait, so the third, with the right state, brings the only code exchanged.
TEST_F(DesktopGoogleSignInTest, ARedirectWithoutOurStateIsRefusedAndTheSignInGoesOn) {
  browser.answers.push_back([](const QUrlQuery&) { return QString("code=stolen&state=guess"); });
  browser.answers.push_back([](const QUrlQuery&) { return QString("code=nostate"); });
  browser.answers.push_back([](const QUrlQuery& c) { return withState(c, "code=real"); });
  const auto signIn = client();
  const std::optional<GoogleCredentials> credentials = runTask(signIn->signInOnline());

  ASSERT_TRUE(credentials.has_value());
  ASSERT_EQ(tokens.forms.size(), 1u);
  EXPECT_EQ(tokens.forms[0].queryItemValue("code"), "real");
  ASSERT_TRUE(QTest::qWaitFor([&] { return browser.pages.size() == 3; }, 5000));
  ASSERT_EQ(browser.statuses.size(), 3u);
  EXPECT_EQ(browser.statuses[0], 400);
  EXPECT_EQ(browser.statuses[1], 400);
  EXPECT_FALSE(browser.pages[0].contains("Signed in"));
  EXPECT_TRUE(browser.pages[2].contains("Signed in"));
}

TEST_F(DesktopGoogleSignInTest, ADeclinedOrRefusedSignInShowsTheErrorPage) {
  // Declined on Google's page: no credentials, and the browser says so.
  browser.answers.push_back([](const QUrlQuery& c) { return withState(c, "error=access_denied"); });
  const auto declining = client();
  // A decline is an empty result, not an exception, and no code reaches the token endpoint.
  EXPECT_EQ(runTask(declining->signInOnline()), std::nullopt);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !browser.pages.empty(); }, 5000));
  ASSERT_EQ(browser.pages.size(), 1u);
  EXPECT_TRUE(browser.pages[0].contains("Not signed in"));
  EXPECT_TRUE(browser.pages[0].contains("access_denied"));
  EXPECT_TRUE(tokens.forms.empty());

  // A code Google will not exchange: an error, and never the success page.
  browser.pages.clear();
  // The endpoint now answers 400 with invalid_grant, which makes signInOnline() throw after it has
  // written the error page.
  tokens.accept = false;
  browser.answers = {[](const QUrlQuery& c) { return withState(c, "code=expired"); }};
  const auto refused = client();
  EXPECT_THROW(runTask(refused->signInOnline()), std::runtime_error);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !browser.pages.empty(); }, 5000));
  ASSERT_EQ(browser.pages.size(), 1u);
  EXPECT_TRUE(browser.pages[0].contains("Not signed in"));
}

TEST_F(DesktopGoogleSignInTest, NoAnswerWithinFiveMinutesEndsWithoutCredentials) {
  const auto signIn = client();
  // The outer optional tells whether the coroutine has ended, the inner one whether it brought
  // credentials.
  std::optional<std::optional<GoogleCredentials>> outcome;
  // The lambda captures nothing and takes pointers instead: captures would live in the lambda
  // object, not in the coroutine frame.
  auto wait = [](DesktopGoogleSignIn* signIn,
                 std::optional<std::optional<GoogleCredentials>>* outcome) -> QCoro::Task<void> {
    *outcome = co_await signIn->signInOnline();
  };
  // Runs up to the wait for the redirect and comes back, so the test can move the clock while the
  // sign-in is suspended.
  wait(signIn.get(), &outcome);
  QCoreApplication::processEvents();
  const QUrl redirect(
      QUrlQuery(browser.opened.at(0)).queryItemValue("redirect_uri", QUrl::FullyDecoded));
  // 299 of the 300 seconds: still waiting. The next second reaches the limit.
  timers->advance(299s);
  QCoreApplication::processEvents();
  EXPECT_FALSE(outcome.has_value());
  timers->advance(1s);
  ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 5000));
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(*outcome, std::nullopt);
  // The listener is gone.
  QTcpSocket probe;
  probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(redirect.port()));
  EXPECT_FALSE(probe.waitForConnected(2000));
}

// Pins the defaults that fromBuildSettings() leaves as they are; it fills in only the client id
// and secret.
TEST(GoogleSignInSettingsTest, DefaultsAreTheRegisteredLoopbackPortAndFiveMinutes) {
  const GoogleSignInSettings settings = GoogleSignInSettings::fromBuildSettings();
  EXPECT_EQ(settings.port, 8000);
  EXPECT_TRUE(settings.anyFreePortWhenTaken);
  EXPECT_EQ(settings.timeout, 300s);
  EXPECT_EQ(settings.scopes, (std::vector<std::string>{"openid", "email", "profile"}));
}

TEST_F(DesktopGoogleSignInTest, ATakenPortFallsBackToAFreeLoopbackPortOrFailsWhenNotAllowed) {
  // Holds its port for the whole test, so the first listen() of the next two clients fails.
  QTcpServer squatter;
  ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 0));
  GoogleSignInSettings settings{.clientId = "c", .clientSecret = "s"};
  settings.port = squatter.serverPort();
  // The consent address keeps its default; the fake browser only records it and never loads it.
  settings.tokenEndpoint = tokens.url();
  browser.answers.push_back([](const QUrlQuery& c) { return withState(c, "code=x"); });
  DesktopGoogleSignIn fallingBack(settings, timers, browser.opener());
  EXPECT_TRUE(runTask(fallingBack.signInOnline()).has_value());
  const QUrl redirect(
      QUrlQuery(browser.opened.at(0)).queryItemValue("redirect_uri", QUrl::FullyDecoded));
  EXPECT_EQ(redirect.host(), "127.0.0.1");
  EXPECT_NE(redirect.port(), squatter.serverPort());

  settings.anyFreePortWhenTaken = false;
  DesktopGoogleSignIn strict(settings, timers, browser.opener());
  EXPECT_THROW(runTask(strict.signInOnline()), std::runtime_error);
  // Without a client id nothing is opened.
  settings.clientId.clear();
  DesktopGoogleSignIn unconfigured(settings, timers, browser.opener());
  EXPECT_THROW(runTask(unconfigured.signInOnline()), std::runtime_error);
  // Still one: neither of the failing clients got as far as the browser.
  EXPECT_EQ(browser.opened.size(), 1u);
}

// Records what the provider reports.
class RecordingListener final : public AuthProviderListener {
 public:
  std::vector<std::string> calls;
  void onBeforeSignIn() override { calls.push_back("before"); }
  void onCredentialReceived(const AuthCredential&) override { calls.push_back("credential"); }
  void onSignedIn(const UserCredential&) override { calls.push_back("signedIn"); }
  void onCanceled() override { calls.push_back("canceled"); }
  void onError(const std::exception_ptr&) override { calls.push_back("error"); }
};

TEST_F(DesktopGoogleSignInTest, OneBrowserSignInAtATimeAndANewOneAfterItEnds) {
  // No sign-in reaches Firebase in this test, since the runs end before there is a credential.
  FirebaseAuth auth(FirebaseOptions{.projectId = "demo-meridale", .apiKey = "k"},
                    std::make_shared<MemorySessionStore>());
  GoogleSignInSettings settings{.clientId = "c", .clientSecret = "s"};
  settings.port = 0;
  settings.tokenEndpoint = tokens.url();
  TazelGoogleProvider provider(auth, settings, timers, browser.opener());
  auto listener = std::make_shared<RecordingListener>();
  provider.setListener(listener);

  // Declined in the browser: the second press while it runs opens nothing.
  browser.answers = {[](const QUrlQuery& c) { return withState(c, "error=access_denied"); }};
  provider.signIn(AuthAction::signIn);
  // Told to the listener as "before", then dropped, since the first sign-in is still waiting for
  // the redirect.
  provider.signIn(AuthAction::signIn);
  EXPECT_TRUE(provider.isSigningIn());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !provider.isSigningIn(); }, 5000));
  EXPECT_EQ(browser.opened.size(), 1u);
  // Two presses, one outcome: the second "before" has no "canceled" of its own.
  EXPECT_EQ(listener->calls, (std::vector<std::string>{"before", "before", "canceled"}));

  // Free again; a browser that cannot open is an error the listener hears, not a crash.
  browser.opens = false;
  // opens is false, so signInOnline() throws after the address has been recorded, which is why
  // opened then has two entries.
  provider.signIn(AuthAction::signIn);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !provider.isSigningIn(); }, 5000));
  EXPECT_EQ(browser.opened.size(), 2u);
  EXPECT_EQ(listener->calls.back(), "error");
  EXPECT_FALSE(provider.isSigningIn());
}

}  // namespace
}  // namespace meridale
