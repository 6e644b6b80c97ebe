/*
 * Runs the email form state and the forgot-password state against an authentication emulator,
 * through a FirebaseAuth client. The fixture resets the accounts, makes a new client and offers it
 * to the states through the view services. submit drives one form to its end, while direct calls
 * on the client, run with runTask, prepare accounts and sign users out between steps. The checks
 * compare the state a flow ended in with the user the client then holds.
 */
#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <string>

#include <firebase/firebase_auth.h>
#include <firebase/session_store.h>
#include <firebase_testing/auth_environment.h>
#include <state/view_scope.h>
#include <test_support/run_task.h>

#include "sign_in_kit.h"
#include "signin/sign_in_services.h"
#include "tazel_email_form_state.h"
#include "tazel_forgot_password_state.h"

namespace meridale {
namespace {

using testing::runTask;

// Set during static initialization, before main can start a test; the fixture and the reset-mail
// test reach the emulator through it.
testing::AuthEmulatorEnvironment* const local = testing::addAuthEmulatorEnvironment();

class SignInEmulatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    local->emulator.resetAccounts();
    // A new client with a new session store for each test, so a user signed in by one test is not
    // carried into the next.
    auth = std::make_unique<FirebaseAuth>(testing::emulatorOptions(&local->emulator),
                                          std::make_shared<MemorySessionStore>());
    // The auth lambda reads the member when it is called, so it gives the client of the running
    // test. The Google provider is null because these tests sign in by email or anonymously.
    views.provide(
        SignInViewServices{.auth = [this] { return auth.get(); },
                           .googleProvider = []() -> TazelGoogleProvider* { return nullptr; }});
    views.install();
  }
  // Runs before the fixture's members are destroyed, so the services are withdrawn while the
  // client they point to still exists.
  void TearDown() override { views.remove(); }

  // Submits through a form of that action and gives the state the flow ended in.
  int submit(int action, const QString& email, const QString& password, bool linking = false,
             QString* errorText = nullptr) {
    TazelEmailFormState form;
    form.setAction(action);
    form.setLinking(linking);
    form.submit(email, password);
    // The form must be loading as soon as submit returns: otherwise the wait below would end at
    // once and read a state from before the flow.
    EXPECT_TRUE(form.loading());
    // qWaitFor runs the event loop while it waits, so the flow can finish on this thread.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.loading(); }, 30000));
    if (errorText) *errorText = form.errorText();
    return form.flowState();
  }

  // Declared before views, so it is destroyed after the scope whose lambda reads it.
  std::unique_ptr<FirebaseAuth> auth;
  ViewScope views;
};

TEST_F(SignInEmulatorTest, RegistrationSignInAndTheirRefusals) {
  QString error;
  // The address is trimmed before it is sent.
  EXPECT_EQ(submit(SignInKit::SignUp, "  ada@example.com ", "secret1"), SignInKit::UserCreated);
  ASSERT_TRUE(auth->currentUser());
  EXPECT_EQ(auth->currentUser()->email, "ada@example.com");
  // Signed out so that the next flow has to bring the user back itself.
  runTask(auth->signOut());

  EXPECT_EQ(submit(SignInKit::SignIn, "ada@example.com", "secret1"), SignInKit::SignedIn);
  runTask(auth->signOut());

  // The rows run signed out, and a refusal must leave it so. The second row registers the address
  // created above; the third uses a new address, so only its three-character password can be at
  // fault.
  const struct {
    int action;
    const char* email;
    const char* password;
    const char* shown;
  } refusals[] = {
      {SignInKit::SignIn, "ada@example.com", "wrong1",
       "The password is invalid or the user does not have a password"},
      {SignInKit::SignUp, "ada@example.com", "secret1",
       "An account with this email already exists"},
      {SignInKit::SignUp, "bob@example.com", "abc", "Password should be at least 6 characters"},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.shown);
    EXPECT_EQ(submit(r.action, r.email, r.password, false, &error), SignInKit::Failed);
    EXPECT_EQ(error, r.shown);
    EXPECT_FALSE(auth->currentUser());
  }
}

TEST_F(SignInEmulatorTest, RegisteringWhileAnonymousOrLinkingLinksTheSameUser) {
  // The uid is kept because linking preserves it, while a new account would bring another. The
  // form's linking flag stays false here: the anonymous user is enough to make SignUp end in
  // CredentialLinked.
  const std::string anonymous = runTask(auth->signInAnonymously()).user.uid;
  EXPECT_EQ(submit(SignInKit::SignUp, "cy@example.com", "secret1"), SignInKit::CredentialLinked);
  ASSERT_TRUE(auth->currentUser());
  EXPECT_EQ(auth->currentUser()->uid, anonymous);
  EXPECT_FALSE(auth->currentUser()->isAnonymous);
}

TEST_F(SignInEmulatorTest, ReauthenticationTakesOnlyTheSignedInUserBack) {
  // Gives the emulator a second account with a known password, then signs out so that ada is
  // registered as a new user and not linked to this one.
  runTask(auth->createUserWithEmailAndPassword("eve@example.com", "secret1"));
  runTask(auth->signOut());
  EXPECT_EQ(submit(SignInKit::SignUp, "ada@example.com", "secret1"), SignInKit::UserCreated);
  const std::string ada = auth->currentUser()->uid;

  // Another account's right password is refused, with a clear line, and never signs it in.
  QString error;
  EXPECT_EQ(submit(SignInKit::Reauthenticate, "eve@example.com", "secret1", false, &error),
            SignInKit::Failed);
  EXPECT_EQ(error, "This is another account. Sign in with the account you are signed in with now.");
  ASSERT_TRUE(auth->currentUser());
  EXPECT_EQ(auth->currentUser()->uid, ada);

  // A wrong password fails the flow but must not end the session: ada is still the current user
  // afterwards.
  EXPECT_EQ(submit(SignInKit::Reauthenticate, "ada@example.com", "wrong1", false, &error),
            SignInKit::Failed);
  EXPECT_EQ(auth->currentUser()->uid, ada);
  EXPECT_EQ(submit(SignInKit::Reauthenticate, "ada@example.com", "secret1"), SignInKit::SignedIn);
  EXPECT_EQ(auth->currentUser()->uid, ada);
}

TEST_F(SignInEmulatorTest, TheResetMailIsSentAndAnEmptyAddressShowsTheServicesError) {
  runTask(auth->createUserWithEmailAndPassword("dee@example.com", "secret1"));
  runTask(auth->signOut());

  TazelForgotPasswordState refused;
  // The empty address is not stopped by the state itself. The wording of the error is left open;
  // only its presence is checked.
  refused.submit(QString());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !refused.isLoading(); }, 30000));
  EXPECT_FALSE(refused.sent());
  EXPECT_FALSE(refused.errorText().isEmpty());

  TazelForgotPasswordState request;
  // Attached before the first submit, so no signal is missed; one signal for two calls shows that
  // the second started nothing.
  QSignalSpy ended(&request, &TazelForgotPasswordState::submitted);
  request.submit("dee@example.com");
  EXPECT_TRUE(request.isLoading());
  request.submit("dee@example.com");  // ignored while the first runs
  ASSERT_TRUE(QTest::qWaitFor([&] { return !request.isLoading(); }, 30000));
  EXPECT_TRUE(request.sent());
  EXPECT_TRUE(request.errorText().isEmpty());
  EXPECT_EQ(ended.count(), 1);
  // Asks the emulator itself, so the test does not rest on the state's own word that the mail was
  // sent.
  EXPECT_TRUE(local->emulator.latestOobCode("dee@example.com", "PASSWORD_RESET").has_value());
}

}  // namespace
}  // namespace meridale
