/*
 * Checks the sign-in, set-up and migration flows without any page, by running their coroutines to
 * the end on a fake store. The tests compare the resulting route or error key with the exact list
 * of store calls, so a missing, extra or reordered step fails too. The pure helpers for building
 * accounts, picking routes and trimming names are tested directly. Each flow test builds its own
 * store, because a run changes the stored account, entity and call list.
 */
#include "onboarding/onboarding_flows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <core/location/timezone_model.h>
#include <test_support/run_task.h>

#include "fake_onboarding_store.h"

namespace meridale {
namespace {

using ::testing::ElementsAre;
using testing::FakeOnboardingStore;
using testing::runTask;

CloudUserInfo registered(bool verified = false) {
  return {.uid = "uid-1",
          .email = "ada@example.com",
          .displayName = "Ada",
          .emailVerified = verified,
          .isAnonymous = false};
}

Account accountOf(const std::string& uid) {
  Account::Fields fields;
  fields.id = uid;
  fields.email = "old@example.com";
  fields.name = "Old";
  fields.entityIds = {"e1", "e2"};
  fields.favorites = {"e2"};
  fields.receivePromotionalMedia = true;
  fields.isEarlyAccessUser = false;
  fields.debugUser = true;
  return Account(std::move(fields));
}

TEST(SignInCompletionTest, NewAccountTakesTheConsentAsTickedAndNoBlankTexts) {
  CloudUserInfo user = registered();
  // Spaces alone count as no name, just as the empty e-mail further down counts as none; both have
  // to become nullopt, not blank text.
  user.displayName = "   ";
  const Account unticked = newSignInAccount(user, false);
  EXPECT_EQ(unticked.id(), "uid-1");
  EXPECT_EQ(unticked.email(), "ada@example.com");
  EXPECT_EQ(unticked.name(), std::nullopt);
  EXPECT_TRUE(unticked.isEarlyAccessUser());
  EXPECT_FALSE(unticked.receivePromotionalMedia());
  EXPECT_TRUE(newSignInAccount(user, true).receivePromotionalMedia());
  user.email = "";
  EXPECT_EQ(newSignInAccount(user, false).email(), std::nullopt);
}

TEST(SignInCompletionTest, LinkKeepsTheRecordsOwnTextsWhereTheCredentialHasNone) {
  CloudUserInfo user = registered();
  // A blank e-mail must not wipe the stored one, while the non-blank name replaces "Old".
  user.email = " ";
  user.displayName = "Ada L";
  const Account linked = linkedAccount(accountOf("uid-1"), user);
  EXPECT_EQ(linked.email(), "old@example.com");
  EXPECT_EQ(linked.name(), "Ada L");
  EXPECT_EQ(linked.entityIds(), accountOf("uid-1").entityIds());
}

TEST(SignInCompletionTest, NextRouteTable) {
  // An unverified user goes to verification whatever the first flag says. The flag decides only
  // for a verified user or when there is no user at all, and then true means set-up.
  const std::tuple<bool, std::optional<CloudUserInfo>, std::string> cases[] = {
      {true, registered(false), "/verify-email"},
      {false, registered(false), "/verify-email"},
      {true, registered(true), "/setup"},
      {false, registered(true), "/accessibility"},
      {true, std::nullopt, "/setup"},
      {false, std::nullopt, "/accessibility"},
  };
  for (const auto& [notOnboarded, user, route] : cases) {
    EXPECT_EQ(signInNextRoute(notOnboarded, user), route) << route;
  }
}

// The fake answers AccountNotFound by default, which leads to the write. The forced init has to
// follow it, as the fake shows the new account only after init().
TEST(SignInCompletionTest, FirstRegistrationWritesTheRecordThenGoesToVerification) {
  FakeOnboardingStore store;
  store.cloud = registered(false);
  const SignInCompletion done = runTask(completeSignIn(store, false, false));
  EXPECT_EQ(done.errorKey, std::nullopt);
  EXPECT_EQ(done.route, "/verify-email");
  EXPECT_THAT(store.calls,
              ElementsAre("checkAccountExistence", "updateAccount(wait)", "init(force)"));
  ASSERT_EQ(store.writtenAccounts.size(), 1u);
  EXPECT_FALSE(store.writtenAccounts[0].receivePromotionalMedia());
  EXPECT_TRUE(store.writtenAccounts[0].isEarlyAccessUser());
}

// An existing account is neither rewritten nor re-created, even with the last argument true. The
// stored account and entity make notOnboarded() false, so a verified user skips set-up.
TEST(SignInCompletionTest, ReturningUserWritesNothing) {
  FakeOnboardingStore store;
  store.cloud = registered(true);
  store.existence = AccountExists{};
  store.storedAccount = accountOf("uid-1");
  store.storedUser =
      setupEntity(std::nullopt, "uid-1", std::make_shared<const TimezoneModel>("UTC"), "Ada");
  const SignInCompletion done = runTask(completeSignIn(store, false, true));
  EXPECT_EQ(done.route, "/accessibility");
  EXPECT_TRUE(store.writtenAccounts.empty());
}

TEST(SignInCompletionTest, FailuresEndWithTheirMessage) {
  struct Case {
    const char* name;
    std::function<void(FakeOnboardingStore&)> arrange;
    bool link;
    const char* key;
  };
  // Each row breaks one step and leaves the earlier ones working. The two init rows keep the
  // default AccountNotFound, so the account write succeeds first; in the last row init() itself
  // returns true, yet account() stays empty.
  const Case cases[] = {
      {"read error", [](auto& s) { s.existence = AccountReadError{}; }, false,
       "authVerifyAccountServerError"},
      {"create refused", [](auto& s) { s.accountWrites = false; }, false,
       "onboardingServerAccountError"},
      {"link refused",
       [](auto& s) {
         s.storedAccount = accountOf("uid-1");
         s.existence = AccountExists{};
         s.accountWrites = false;
       },
       true, "authLinkAccountServerError"},
      {"init failed", [](auto& s) { s.initResult = false; }, false, "authInitializeAppError"},
      {"no account after init", [](auto& s) { s.initLoadsAccount = false; }, false,
       "authRegisterAccountError"},
  };
  for (const auto& c : cases) {
    FakeOnboardingStore store;
    store.cloud = registered(true);
    c.arrange(store);
    const SignInCompletion done = runTask(completeSignIn(store, c.link, false));
    EXPECT_EQ(done.errorKey, c.key) << c.name;
    EXPECT_EQ(done.route, std::nullopt) << c.name;
  }
  // A read error releases the session.
  FakeOnboardingStore store;
  store.cloud = registered(true);
  store.existence = AccountReadError{};
  runTask(completeSignIn(store, false, false));
  // ElementsAre matches the whole list, so this also shows that neither a write nor an init
  // follows the release.
  EXPECT_THAT(store.calls, ElementsAre("checkAccountExistence", "releaseAuthSession"));
}

TEST(SignInCompletionTest, LinkWritesTheLinkedRecordAndEndsOnTheAccountPage) {
  FakeOnboardingStore store;
  store.cloud = registered(true);
  store.existence = AccountExists{};
  store.storedAccount = accountOf("uid-1");
  const SignInCompletion done = runTask(completeSignIn(store, true, false));
  EXPECT_TRUE(done.linked);
  // This route has no leading slash, unlike the others checked here.
  EXPECT_EQ(done.route, "account");
  ASSERT_EQ(store.writtenAccounts.size(), 1u);
  // E-mail and name now come from the credential, while debugUser, which only the stored record
  // carries, survives the link.
  EXPECT_EQ(store.writtenAccounts[0].email(), "ada@example.com");
  EXPECT_EQ(store.writtenAccounts[0].name(), "Ada");
  EXPECT_TRUE(store.writtenAccounts[0].debugUser());
}

TEST(SetupTest, WithoutASessionSignsInAnonymouslyAndEndsOnTheDemo) {
  FakeOnboardingStore store;
  store.authenticated = false;
  // The cloud user stays empty in this test, so the id anon-1 can reach the written records only
  // through this session result.
  store.session = SetupSessionReady{"anon-1", true};
  const SetupOutcome done = runTask(
      saveSetup(store, std::nullopt, std::make_shared<const TimezoneModel>("Europe/Berlin"), true));
  EXPECT_EQ(done.errorKey, std::nullopt);
  EXPECT_EQ(done.route, "/demo");
  // The order matters: the account is written before the init that loads it, and the entity comes
  // after both. The forced init runs here because the store starts unauthenticated.
  EXPECT_THAT(store.calls, ElementsAre("resolveSetupSession", "updateAccount(wait)", "init(force)",
                                       "updateUser(wait)", "autoDetect(true)"));
  EXPECT_THAT(store.events, ElementsAre("signed_in", "onboarding_completed"));
  const Account& account = store.writtenAccounts.at(0);
  EXPECT_EQ(account.id(), "anon-1");
  EXPECT_FALSE(account.receivePromotionalMedia());
  EXPECT_TRUE(account.isEarlyAccessUser());
  const Entity& user = store.writtenUsers.at(0);
  EXPECT_EQ(user.id(), "anon-1");
  EXPECT_EQ(user.owner(), "anon-1");
  // The set-up user owns their own entity and is its admin, so id, owner and role key are all the
  // session's uid.
  EXPECT_EQ(user.roles().at("anon-1"), Role::admin);
  EXPECT_EQ(user.name(), std::nullopt);
}

TEST(SetupTest, RegisteredUserKeepsTheRecordAndTheCardsLooks) {
  FakeOnboardingStore store;
  store.cloud = registered(true);
  store.storedAccount = accountOf("uid-1");
  Privacy privacy;
  privacy.owner = "uid-1";
  Entity::Fields fields;
  fields.id = "uid-1";
  fields.name = "Old";
  fields.colorKey = "coral";
  fields.iconKey = "face3";
  fields.photoUrl = "https://example.com/me.png";
  fields.photoSource = PhotoSource::custom;
  fields.associations = {std::make_shared<const SlackLink>("s1", "ada")};
  fields.userLocation = std::make_shared<const TimezoneModel>("UTC");
  // The stored entity has looks, a photo and an association that set-up does not ask for. If
  // saveSetup built a new entity instead of carrying this one over, the checks below would fail.
  store.storedUser = Entity(privacy, fields);

  const SetupOutcome done = runTask(saveSetup(
      store, setupName("  Ada  "), std::make_shared<const TimezoneModel>("Asia/Tokyo"), false));
  EXPECT_EQ(done.route, "/demo");
  // Authenticated already: no re-initialisation, no sign-in statistic.
  EXPECT_THAT(store.calls, ElementsAre("resolveSetupSession", "updateAccount(wait)",
                                       "updateUser(wait)", "autoDetect(false)"));
  const Account& account = store.writtenAccounts.at(0);
  EXPECT_EQ(account.name(), "Ada");
  EXPECT_EQ(account.email(), "old@example.com");
  EXPECT_EQ(account.entityIds(), (std::vector<std::string>{"e1", "e2"}));
  // A newly made set-up account has promotional media off and early access on, so these opposite
  // values show that the stored record was kept.
  EXPECT_TRUE(account.receivePromotionalMedia());
  EXPECT_FALSE(account.isEarlyAccessUser());
  EXPECT_TRUE(account.debugUser());
  const Entity& user = store.writtenUsers.at(0);
  EXPECT_EQ(user.name(), "Ada");
  EXPECT_EQ(user.userLocation()->name(), "Asia/Tokyo");
  EXPECT_EQ(user.colorKey(), "coral");
  EXPECT_EQ(user.iconKey(), "face3");
  EXPECT_EQ(user.photoUrl(), "https://example.com/me.png");
  EXPECT_EQ(user.photoSource(), PhotoSource::custom);
  ASSERT_EQ(user.associations().size(), 1u);
  EXPECT_EQ(user.associations()[0]->name(), "ada");
  // A blank name removes it.
  EXPECT_EQ(setupName(" \t"), std::nullopt);
}

TEST(SetupTest, FailureMatrix) {
  struct Case {
    const char* name;
    std::function<void(FakeOnboardingStore&)> arrange;
    std::optional<std::string> key;
  };
  const Case cases[] = {
      {"time-out",
       [](auto& s) { s.session = SetupSessionFailed{SetupSessionFailure::signInUnreachable}; },
       "onboardingSignInUnreachable"},
      {"no anonymous user",
       [](auto& s) { s.session = SetupSessionFailed{SetupSessionFailure::anonymousSignInEmpty}; },
       "onboardingAnonymousSignInError"},
      {"invalid session",
       [](auto& s) { s.session = SetupSessionFailed{SetupSessionFailure::invalidSession}; },
       "onboardingSessionInvalid"},
      {"account refused", [](auto& s) { s.accountWrites = false; }, "onboardingServerAccountError"},
      {"init failed",
       [](auto& s) {
         // Without this the row would test nothing: an authenticated store skips the
         // re-initialisation, and initResult would never be read.
         s.authenticated = false;
         s.initResult = false;
       },
       "onboardingSetupInitError"},
      {"entity refused", [](auto& s) { s.userWrites = false; }, "onboardingSetupAccountError"},
      {"auto-detect failed", [](auto& s) { s.throwOnTimezone = true; }, std::nullopt},
  };
  for (const auto& c : cases) {
    FakeOnboardingStore store;
    c.arrange(store);
    const SetupOutcome done =
        runTask(saveSetup(store, std::nullopt, std::make_shared<const TimezoneModel>("UTC"), true));
    EXPECT_EQ(done.errorKey, c.key) << c.name;
    // Exactly one of the two is set: a route on success, an error key on failure.
    EXPECT_EQ(done.route.has_value(), !c.key.has_value()) << c.name;
  }
  FakeOnboardingStore store;
  // The missing time zone is caught before a session is resolved, so no anonymous sign-in is left
  // behind by an incomplete form. The plain getters are not recorded, so the empty list speaks
  // only for the store's tasks.
  EXPECT_EQ(runTask(saveSetup(store, std::nullopt, nullptr, true)).errorKey,
            "onboardingTimezoneRequired");
  EXPECT_TRUE(store.calls.empty());
}

// For a verified user signInNextRoute answers false with /accessibility; here false leads straight
// to /home.
TEST(MigrationTest, Route) {
  EXPECT_EQ(migrationRoute(true), "/setup");
  EXPECT_EQ(migrationRoute(false), "/home");
}

}  // namespace
}  // namespace meridale
