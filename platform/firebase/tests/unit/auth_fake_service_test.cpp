// Refusals the emulator never gives (an old sign-in, an expired session, a broken answer, no
// connection), played by a small local stand-in of the service.
#include <firebase/firebase_auth.h>
#include <firebase_testing/emulators.h>
#include <gtest/gtest.h>
#include <test_support/run_task.h>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>

namespace meridale {
namespace {

using testing::runTask;

QHttpServerResponse json(const Json& body, QHttpServerResponse::StatusCode status =
                                               QHttpServerResponse::StatusCode::Ok) {
  return QHttpServerResponse("application/json", QByteArray::fromStdString(body.dump()), status);
}

// Wraps the message in the service's error shape, with status 400 in both the body and the HTTP
// answer. The client derives its code from the message: TOKEN_EXPIRED reaches a test as
// user-token-expired.
QHttpServerResponse refusal(const std::string& message) {
  return json({{"error", {{"code", 400}, {"message", message}}}},
              QHttpServerResponse::StatusCode::BadRequest);
}

// Plays the sign-in, account and token endpoints on a loopback port with fixed answers. The public
// fields are both script and record: a test sets refreshWorks before it forces a refresh, and
// reads the counters and recorded bodies afterwards. The handlers capture this, so the object has
// to outlive the requests sent to it.
class FakeIdentityService {
 public:
  FakeIdentityService() {
    // With an emulator host set, the client puts the real host name first in the path, so the
    // routes have to start with it too.
    const QString base = "/identitytoolkit.googleapis.com/v1/accounts:";
    server_.route(base + "signInWithPassword", [this] {
      // The count goes into the tokens, so the first sign-in gives id-1 and refresh-1, the second
      // id-2 and refresh-2. The delete route reads it as well.
      ++signIns;
      return json({{"localId", "u1"},
                   {"idToken", "id-" + std::to_string(signIns)},
                   {"refreshToken", "refresh-" + std::to_string(signIns)},
                   {"expiresIn", "3600"}});
    });
    server_.route(base + "lookup", [] {
      // Answers with u1 whatever token is sent, so a lookup cannot tell two accounts apart here.
      return json(
          {{"users",
            {{{"localId", "u1"},
              {"email", "a@example.com"},
              {"providerUserInfo", {{{"providerId", "password"}, {"rawId", "a@example.com"}}}}}}}});
    });
    // The service wants a sign-in within the last minutes: here, a second one.
    server_.route(base + "delete", [this](const QHttpServerRequest& request) {
      const Json body = Json::parse(request.body().toStdString(), nullptr, false);
      // Recorded ahead of the checks, so refused deletions are listed too.
      deletedTokens.push_back(body.value("idToken", std::string()));
      // The token handed out by signInWithIdp skips the recent sign-in rule, so that account can
      // be removed after a single password sign-in.
      if (body.value("idToken", std::string()) == "made-by-idp") {
        return json({{"kind", "identitytoolkit#DeleteAccountResponse"}});
      }
      if (signIns < 2) return refusal("CREDENTIAL_TOO_OLD_LOGIN_AGAIN");
      return json({{"kind", "identitytoolkit#DeleteAccountResponse"}});
    });
    // A service that ignores "autoCreate": another Google account is made as it signs in.
    server_.route(base + "signInWithIdp", [this](const QHttpServerRequest& request) {
      idpBodies.push_back(Json::parse(request.body().toStdString(), nullptr, false));
      // This id differs from the u1 of the password sign-in, which is what makes a
      // reauthentication end in user-mismatch.
      return json({{"localId", "stranger"},
                   {"idToken", "made-by-idp"},
                   {"refreshToken", "made-refresh"},
                   {"expiresIn", "3600"},
                   {"isNewUser", true}});
    });
    // An HTML page with status 500 holds no JSON error to map, so the client has to fall back to
    // internal-error.
    server_.route(base + "signUp", [] {
      return QHttpServerResponse("text/html", "<html>oops</html>",
                                 QHttpServerResponse::StatusCode::InternalServerError);
    });
    server_.route("/securetoken.googleapis.com/v1/token", [this] {
      // Leaves before the count, so refreshes holds only the refreshes that were granted.
      if (!refreshWorks) return refusal("TOKEN_EXPIRED");
      ++refreshes;
      return json({{"id_token", "fresh-" + std::to_string(refreshes)},
                   {"refresh_token", "refresh-r"},
                   {"expires_in", "3600"}});
    });
    // Port 0 lets the system pick a free port, and listen() returns the one it got for options()
    // to pass on.
    port_ = server_.listen(QHostAddress::LocalHost, 0);
  }

  FirebaseOptions options() const {
    return FirebaseOptions{.projectId = "demo-meridale",
                           .apiKey = "k",
                           .authEmulatorHost = "127.0.0.1:" + std::to_string(port_)};
  }

  int signIns = 0;
  std::vector<Json> idpBodies;
  std::vector<std::string> deletedTokens;
  bool refreshWorks = false;
  int refreshes = 0;

 private:
  QHttpServer server_;
  quint16 port_ = 0;
};

// Reduces a task to its error code, or "succeeded" when nothing is thrown, and drops the result.
// Exceptions other than AuthException pass through and fail the test.
template <typename T>
std::string failureCode(QCoro::Task<T> task) {
  try {
    runTask(std::move(task));
  } catch (const AuthException& error) {
    return error.code();
  }
  return "succeeded";
}

TEST(AuthFakeServiceTest, DeletionNeedsARecentSignIn) {
  FakeIdentityService service;
  // Shared with the client, so the test can check what is saved apart from what auth holds in
  // memory.
  auto store = std::make_shared<MemorySessionStore>();
  FirebaseAuth auth(service.options(), store);
  runTask(auth.signInWithEmailAndPassword("a@example.com", "secret-1"));

  // signIns is 1 at this point, so the service refuses.
  EXPECT_EQ(failureCode(auth.deleteUser()), "requires-recent-login");
  ASSERT_TRUE(auth.currentUser()) << "a refused deletion keeps the user signed in";
  EXPECT_TRUE(runTask(store->read()));

  // Goes through signInWithPassword once more, which raises signIns to 2 and lets the next
  // deletion pass.
  runTask(auth.reauthenticateWithCredential(
      EmailAuthProvider::credential("a@example.com", "secret-1")));
  runTask(auth.deleteUser());
  EXPECT_FALSE(auth.currentUser());
  EXPECT_FALSE(runTask(store->read()));
}

TEST(AuthFakeServiceTest, SigningInAgainWithGoogleAsksTheServiceToMakeNoAccount) {
  FakeIdentityService service;
  FirebaseAuth auth(service.options(), std::make_shared<MemorySessionStore>());
  runTask(auth.signInWithEmailAndPassword("a@example.com", "secret-1"));

  EXPECT_EQ(failureCode(auth.reauthenticateWithCredential(
                GoogleAuthProvider::credential("google-id-token", "google-access-token"))),
            "user-mismatch");
  ASSERT_EQ(service.idpBodies.size(), 1u);
  const Json& body = service.idpBodies.front();
  // The fallback is true, the opposite of what is expected, so a request without autoCreate fails
  // here instead of passing unnoticed.
  EXPECT_EQ(body.value("autoCreate", true), false) << body.dump();
  EXPECT_NE(body.value("postBody", std::string()).find("providerId=google.com"), std::string::npos);
  // The account the service made all the same is removed with its own token; the session stays.
  EXPECT_EQ(service.deletedTokens, std::vector<std::string>{"made-by-idp"});
  ASSERT_TRUE(auth.currentUser());
  EXPECT_EQ(auth.currentUser()->uid, "u1");
}

TEST(AuthFakeServiceTest, ARejectedRefreshEndsTheSession) {
  FakeIdentityService service;
  auto store = std::make_shared<MemorySessionStore>();
  FirebaseAuth auth(service.options(), store);
  runTask(auth.signInWithEmailAndPassword("a@example.com", "secret-1"));
  // The argument forces a refresh although the token was just issued for 3600 seconds.
  // refreshWorks is still false, so the service answers TOKEN_EXPIRED and the client drops both
  // the user and the stored session.
  EXPECT_EQ(failureCode(auth.getIdToken(true)), "user-token-expired");
  EXPECT_FALSE(auth.currentUser());
  EXPECT_FALSE(runTask(store->read()));
}

TEST(AuthFakeServiceTest, ConcurrentTokenRequestsShareOneRefresh) {
  FakeIdentityService service;
  service.refreshWorks = true;
  FirebaseAuth auth(service.options(), std::make_shared<MemorySessionStore>());
  runTask(auth.signInWithEmailAndPassword("a@example.com", "secret-1"));
  // Both requests are created before either is run to its end, so the second one meets a refresh
  // already under way. Two separate refreshes would have given fresh-1 and fresh-2.
  auto first = auth.getIdToken(true);
  auto second = auth.getIdToken(true);
  EXPECT_EQ(runTask(std::move(first)), "fresh-1");
  EXPECT_EQ(runTask(std::move(second)), "fresh-1");
  EXPECT_EQ(service.refreshes, 1);
  // Once it is done, the next forced request refreshes again.
  EXPECT_EQ(runTask(auth.getIdToken(true)), "fresh-2");
}

TEST(AuthFakeServiceTest, BrokenAnswersAndNoConnectionAreFailures) {
  FakeIdentityService service;
  FirebaseAuth auth(service.options(), std::make_shared<MemorySessionStore>());
  EXPECT_EQ(failureCode(auth.createUserWithEmailAndPassword("b@example.com", "secret-1")),
            "internal-error");

  auto closed = service.options();
  // Same options but another port, one the fake service does not listen on, so the sign-in fails
  // at the connection and not with an answer.
  closed.authEmulatorHost = "127.0.0.1:" + std::to_string(testing::freeLoopbackPorts(1)[0]);
  FirebaseAuth offline(closed, std::make_shared<MemorySessionStore>());
  EXPECT_EQ(failureCode(offline.signInWithEmailAndPassword("a@example.com", "secret-1")),
            "network-request-failed");
  EXPECT_FALSE(offline.currentUser());
  // The failed sign-in left no user, and that is reported ahead of any network error.
  EXPECT_EQ(failureCode(offline.getIdToken()), "no-current-user");
}

TEST(AuthFakeServiceTest, AnUnreadableStoredSessionIsDiscarded) {
  FakeIdentityService service;
  auto store = std::make_shared<MemorySessionStore>();
  // Valid JSON, but with a number where the refresh token should be a string. restoreSession()
  // must end without throwing and clear the entry, or the same bad session would be met at each
  // start.
  runTask(store->write("{\"refreshToken\": 5}"));
  FirebaseAuth auth(service.options(), store);
  runTask(auth.restoreSession());
  EXPECT_FALSE(auth.currentUser());
  EXPECT_FALSE(runTask(store->read()));
}

TEST(AuthFakeServiceTest, StateListenersHearTheCurrentStateThenChanges) {
  FakeIdentityService service;
  FirebaseAuth auth(service.options(), std::make_shared<MemorySessionStore>());
  std::vector<std::optional<std::string>> states;
  // Nobody is signed in when the listener is added, so the first state it records is nullopt.
  auto subscription = auth.authStateChanges([&](const std::optional<AuthUser>& user) {
    states.push_back(user ? std::optional(user->uid) : std::nullopt);
  });
  runTask(auth.signInWithEmailAndPassword("a@example.com", "secret-1"));
  runTask(auth.signOut());
  // The sign-in after this adds nothing, which keeps the list at three entries: nobody, u1,
  // nobody.
  subscription.cancel();
  runTask(auth.signInWithEmailAndPassword("a@example.com", "secret-1"));
  EXPECT_EQ(states, (std::vector<std::optional<std::string>>{std::nullopt, "u1", std::nullopt}));
}

}  // namespace
}  // namespace meridale
