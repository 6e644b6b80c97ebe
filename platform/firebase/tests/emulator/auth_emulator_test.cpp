/*
 * Exercises FirebaseAuth against the Auth emulator that LocalCloud provides. SetUp() gives a test
 * its own client and session store, while accounts stay in the emulator between tests, which
 * therefore take their addresses from uniqueEmail(). run() drives a coroutine to its end and
 * returns its result; failureCode() does the same but turns a refusal into its code.
 */
#include <firebase/firebase_auth.h>
#include <firebase/id_token.h>
#include <gtest/gtest.h>
#include <records_testing/fake_clock.h>
#include <QSignalSpy>

#include <algorithm>

#include "local_cloud.h"

namespace meridale {
namespace {

using testing::LocalCloud;
using testing::run;
using testing::uniqueEmail;

class AuthEmulatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = std::make_shared<MemorySessionStore>();
    auth_ = std::make_unique<FirebaseAuth>(LocalCloud::instance().options(), store_, clock_);
  }

  // Shares store_ with the first client, like the app started again. It has no user until
  // restoreSession() is run.
  std::unique_ptr<FirebaseAuth> newClient() {
    return std::make_unique<FirebaseAuth>(LocalCloud::instance().options(), store_, clock_);
  }

  static std::vector<std::string> providerIds(const AuthUser& user) {
    std::vector<std::string> ids;
    for (const auto& info : user.providerData) ids.push_back(info.providerId);
    return ids;
  }

  // Only AuthException is turned into text; any other exception escapes and fails the test.
  // "succeeded" is no error code, so a call that should have been refused shows up plainly in the
  // failed comparison.
  template <typename T>
  static std::string failureCode(QCoro::Task<T> task) {
    try {
      run(std::move(task));
    } catch (const AuthException& error) {
      return error.code();
    }
    return "succeeded";
  }

  // auth_ is declared last and so destroyed first, while the store and the clock reference it was
  // given are still there.
  const Clock& clock_ = Clock::system();
  std::shared_ptr<MemorySessionStore> store_;
  std::unique_ptr<FirebaseAuth> auth_;
};

TEST_F(AuthEmulatorTest, SignUpSignOutAndSignInAgain) {
  // Attached before the sign-up, so that the first state change is counted.
  QSignalSpy states(auth_.get(), &FirebaseAuth::authStateChanged);
  const auto email = uniqueEmail();
  const auto created = run(auth_->createUserWithEmailAndPassword(email, "secret-1"));
  EXPECT_TRUE(created.isNewUser);
  ASSERT_TRUE(auth_->currentUser());
  // A copy, because signing out clears the current user and the uid is compared afterwards.
  const AuthUser user = *auth_->currentUser();
  EXPECT_EQ(user.email, email);
  EXPECT_FALSE(user.isAnonymous);
  EXPECT_FALSE(user.emailVerified);
  EXPECT_EQ(providerIds(user), std::vector<std::string>{"password"});

  run(auth_->signOut());
  EXPECT_FALSE(auth_->currentUser());
  const auto signedIn = run(auth_->signInWithEmailAndPassword(email, "secret-1"));
  EXPECT_EQ(signedIn.user.uid, user.uid);
  EXPECT_FALSE(signedIn.isNewUser);
  // Signed in, signed out, signed in.
  EXPECT_EQ(states.count(), 3);
}

TEST_F(AuthEmulatorTest, RefusalsArriveAsTypedErrors) {
  const auto email = uniqueEmail();
  run(auth_->createUserWithEmailAndPassword(email, "secret-1"));
  // Signing out first lets the loop below show that a refused call leaves nobody signed in.
  run(auth_->signOut());
  // Holds functions rather than tasks, so a request is made when its turn comes and not while the
  // table is built.
  struct Case {
    std::string name;
    std::function<QCoro::Task<UserCredential>()> call;
    std::string code;
  };
  const std::vector<Case> cases = {
      {"wrong password", [&] { return auth_->signInWithEmailAndPassword(email, "wrong-1"); },
       "wrong-password"},
      {"e-mail in use", [&] { return auth_->createUserWithEmailAndPassword(email, "other-1"); },
       "email-already-in-use"},
      {"weak password", [&] { return auth_->createUserWithEmailAndPassword(uniqueEmail(), "abc"); },
       "weak-password"},
      {"unknown user", [&] { return auth_->signInWithEmailAndPassword(uniqueEmail(), "secret-1"); },
       "user-not-found"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failureCode(c.call()), c.code) << c.name;
    EXPECT_FALSE(auth_->currentUser()) << c.name;
  }
  EXPECT_EQ(failureCode(auth_->sendPasswordResetEmail(uniqueEmail())), "user-not-found");
}

TEST_F(AuthEmulatorTest, VerifiesTheAddressThroughTheEmailedCode) {
  auto& cloud = LocalCloud::instance();
  const auto email = uniqueEmail();
  run(auth_->createUserWithEmailAndPassword(email, "secret-1"));
  run(auth_->sendEmailVerification());
  const auto code = cloud.auth.latestOobCode(email, "VERIFY_EMAIL");
  ASSERT_TRUE(code);
  // Goes straight to the emulator, so the client's copy of the user stays unverified until it asks
  // again.
  cloud.auth.applyOobCode(code->oobCode);

  QSignalSpy changes(auth_.get(), &FirebaseAuth::userChanged);
  EXPECT_FALSE(auth_->currentUser()->emailVerified);
  run(auth_->getIdToken(true));
  run(auth_->reload());
  EXPECT_TRUE(auth_->currentUser()->emailVerified);
  // Two calls but one signal: the user's data changed once, and fetching a token or reloading
  // doesn't count as a further change.
  EXPECT_EQ(changes.count(), 1);

  run(auth_->sendPasswordResetEmail(email));
  EXPECT_TRUE(cloud.auth.latestOobCode(email, "PASSWORD_RESET"));
}

TEST_F(AuthEmulatorTest, RefreshesTheTokenBeforeItExpires) {
  // Starts at the real time, since the emulator issues its tokens by the real clock. The fixture's
  // client uses the system clock, hence a client of its own here.
  FakeClock clock(Clock::system().now());
  auto auth = std::make_unique<FirebaseAuth>(LocalCloud::instance().options(), store_, clock);
  run(auth->signInAnonymously());
  const std::string uid = auth->currentUser()->uid;
  QSignalSpy tokens(auth.get(), &FirebaseAuth::idTokenChanged);

  const auto first = run(auth->getIdToken());
  EXPECT_EQ(tokens.count(), 0) << "a fresh token is used as it is";
  const auto claims = id_token::claims(first);
  ASSERT_TRUE(claims);
  EXPECT_EQ((*claims)["sub"], uid);

  // 56 of 60 minutes leave 4, so the client's margin must be at least that for the next call to
  // refresh.
  clock.advance(std::chrono::minutes(56));  // within the refresh margin of a one-hour token
  const auto second = run(auth->getIdToken());
  EXPECT_EQ(tokens.count(), 1);
  EXPECT_EQ((*id_token::claims(second))["sub"], uid);
  // The second token was issued by real time, 56 minutes behind the fake clock. Its reuse without
  // another refresh holds only if the client counts the lifetime from its own clock.
  EXPECT_EQ(run(auth->getIdToken()), second);
  EXPECT_EQ(tokens.count(), 1);
}

TEST_F(AuthEmulatorTest, SessionSurvivesARestartUntilSignOut) {
  const auto email = uniqueEmail();
  run(auth_->createUserWithEmailAndPassword(email, "secret-1"));
  const AuthUser user = *auth_->currentUser();
  // Dropping the client without signing out leaves the session in store_, as when the app is
  // closed.
  auth_.reset();

  auto restarted = newClient();
  QSignalSpy states(restarted.get(), &FirebaseAuth::authStateChanged);
  run(restarted->restoreSession());
  ASSERT_TRUE(restarted->currentUser());
  EXPECT_EQ(*restarted->currentUser(), user);
  EXPECT_EQ(states.count(), 1);
  // Forces a refresh, which shows that the restored session can still get tokens and isn't just a
  // remembered user.
  EXPECT_FALSE(run(restarted->getIdToken(true)).empty());

  run(restarted->signOut());
  // Signing out must empty the store as well, or the third client would bring the user back.
  EXPECT_FALSE(run(store_->read()));
  auto again = newClient();
  run(again->restoreSession());
  EXPECT_FALSE(again->currentUser());
}

TEST_F(AuthEmulatorTest, AnonymousUserLinksAnEmailAndKeepsTheUid) {
  run(auth_->signInAnonymously());
  ASSERT_TRUE(auth_->currentUser());
  EXPECT_TRUE(auth_->currentUser()->isAnonymous);
  const std::string uid = auth_->currentUser()->uid;

  const auto email = uniqueEmail();
  const auto linked =
      run(auth_->linkWithCredential(EmailAuthProvider::credential(email, "secret-1")));
  // Linking upgrades the anonymous account in place; a new uid would cut the user off from data
  // stored under the old one.
  EXPECT_EQ(linked.user.uid, uid);
  EXPECT_FALSE(auth_->currentUser()->isAnonymous);
  EXPECT_EQ(auth_->currentUser()->email, email);
  EXPECT_EQ(providerIds(*auth_->currentUser()), std::vector<std::string>{"password"});

  run(auth_->signOut());
  // Signing in again shows that the emulator, and not just the client, tied the address to the old
  // uid.
  EXPECT_EQ(run(auth_->signInWithEmailAndPassword(email, "secret-1")).user.uid, uid);
}

// An unsigned token as the emulator accepts from an OAuth provider.
std::string providerIdToken(const std::string& sub, const std::string& email) {
  const Json claims = {{"sub", sub}, {"email", email}, {"email_verified", true}};
  const auto part = [](const std::string& text) {
    return QByteArray::fromStdString(text)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .toStdString();
  };
  // A JWT is header.payload.signature; the closing dot leaves the signature empty. Parts are
  // base64url without padding, so {"alg":"none"} becomes eyJhbGciOiJub25lIn0.
  return part(R"({"alg":"none"})") + "." + part(claims.dump()) + ".";
}

TEST_F(AuthEmulatorTest, SignsInAndLinksWithAnOAuthCredential) {
  // The subject is built from the unique address, so a rerun against the same emulator gets a new
  // Google account.
  const auto googleEmail = uniqueEmail();
  const auto google = GoogleAuthProvider::credential(
      providerIdToken("google-" + googleEmail, googleEmail), "access-token");
  const auto signedIn = run(auth_->signInWithCredential(google));
  EXPECT_EQ(signedIn.providerId, "google.com");
  EXPECT_EQ(providerIds(signedIn.user), std::vector<std::string>{"google.com"});
  EXPECT_EQ(signedIn.user.email, googleEmail);
  run(auth_->signOut());
  // The same subject must lead back to the same account instead of making a second one.
  EXPECT_EQ(run(auth_->signInWithCredential(google)).user.uid, signedIn.user.uid);
  run(auth_->signOut());

  // Starts again from an anonymous user, so the Google account above now belongs to somebody else.
  run(auth_->signInAnonymously());
  const std::string uid = auth_->currentUser()->uid;
  const auto appleEmail = uniqueEmail();
  run(auth_->linkWithCredential(AppleAuthProvider::credential(
      providerIdToken("apple-" + appleEmail, appleEmail), "access-token")));
  EXPECT_EQ(auth_->currentUser()->uid, uid);
  EXPECT_EQ(providerIds(*auth_->currentUser()), std::vector<std::string>{"apple.com"});

  // A Google account already linked elsewhere cannot be linked again.
  EXPECT_EQ(failureCode(auth_->linkWithCredential(google)), "credential-already-in-use");
  // The refused link must not switch the session to the account that owns the credential.
  EXPECT_EQ(auth_->currentUser()->uid, uid);
}

TEST_F(AuthEmulatorTest, SigningInAgainWithAnotherGoogleAccountIsRefusedAndLeavesNoUserBehind) {
  const auto mine = uniqueEmail();
  const auto google = GoogleAuthProvider::credential(providerIdToken("google-" + mine, mine), "a");
  const std::string uid = run(auth_->signInWithCredential(google)).user.uid;

  const auto other = uniqueEmail();
  const auto stranger =
      GoogleAuthProvider::credential(providerIdToken("google-" + other, other), "a");
  EXPECT_EQ(failureCode(auth_->reauthenticateWithCredential(stranger)), "user-mismatch");
  EXPECT_EQ(auth_->currentUser()->uid, uid);
  // This emulator ignores "autoCreate": the account it made on the way is gone again, so a
  // sign-in with that Google account now makes a new one.
  FirebaseAuth probe(auth_->options(), std::make_shared<MemorySessionStore>());
  // The probe has its own session store, so this sign-in doesn't touch the session under test.
  EXPECT_TRUE(run(probe.signInWithCredential(stranger)).isNewUser);

  // The earlier refusal must leave the session usable: the user's own account is still accepted.
  EXPECT_EQ(run(auth_->reauthenticateWithCredential(google)).user.uid, uid);
}

TEST_F(AuthEmulatorTest, UpdatesTheProfile) {
  run(auth_->createUserWithEmailAndPassword(uniqueEmail(), "secret-1"));
  run(auth_->updateProfile("Ada", "https://example.com/ada.png"));
  EXPECT_EQ(auth_->currentUser()->displayName, "Ada");
  EXPECT_EQ(auth_->currentUser()->photoUrl, "https://example.com/ada.png");
  // An empty string clears the name, while nullopt leaves the photo as it was.
  run(auth_->updateProfile("", std::nullopt));
  // Reads the profile back from the emulator, so the checks cover what was stored and not the
  // client's local copy.
  run(auth_->reload());
  EXPECT_FALSE(auth_->currentUser()->displayName);
  EXPECT_EQ(auth_->currentUser()->photoUrl, "https://example.com/ada.png");
}

TEST_F(AuthEmulatorTest, ReauthenticatesOnlyTheSameUserThenDeletesTheAccount) {
  const auto other = uniqueEmail();
  // The other account has to exist with this password; otherwise the refusal below would be for an
  // unknown user and not for a mismatch.
  run(auth_->createUserWithEmailAndPassword(other, "secret-1"));
  run(auth_->signOut());
  const auto email = uniqueEmail();
  run(auth_->createUserWithEmailAndPassword(email, "secret-1"));
  const std::string uid = auth_->currentUser()->uid;

  EXPECT_EQ(failureCode(auth_->reauthenticateWithCredential(
                EmailAuthProvider::credential(other, "secret-1"))),
            "user-mismatch");
  // A correct password for another account must not change who is signed in.
  EXPECT_EQ(auth_->currentUser()->uid, uid);
  EXPECT_EQ(failureCode(auth_->reauthenticateWithCredential(
                EmailAuthProvider::credential(email, "wrong-1"))),
            "wrong-password");

  run(auth_->reauthenticateWithCredential(EmailAuthProvider::credential(email, "secret-1")));
  run(auth_->deleteUser());
  EXPECT_FALSE(auth_->currentUser());
  // Deleting must clear the saved session too, or a restart would restore a user who no longer
  // exists.
  EXPECT_FALSE(run(store_->read()));
  // Confirms that the account is gone in the emulator: the right password now meets an unknown
  // user.
  EXPECT_EQ(failureCode(auth_->signInWithEmailAndPassword(email, "secret-1")), "user-not-found");
}

}  // namespace
}  // namespace meridale
