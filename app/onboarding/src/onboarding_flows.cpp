/*
 * Carries a user through the end of sign-in and through set-up, and answers with either a route to
 * open or the key of an error text. The plain functions build the account, the entity and the next
 * route from values alone; the two coroutines apply them to the store. Both first settle the
 * session or the account's existence, then save the account, initialise the store and only then go
 * on, because the later steps read what the earlier ones left there. Exceptions from the store are
 * logged and become error keys as well.
 */
#include "onboarding/onboarding_flows.h"

#include <exception>
#include <variant>

#include <tazel_logger/tazel_logger.h>

namespace meridale {

namespace {

// Text of white space only counts as blank. unlessBlank tests the trimmed text but returns the
// original, so " Moon " keeps its spaces.
bool blank(const std::optional<std::string>& text) {
  if (!text) return true;
  return QString::fromStdString(*text).trimmed().isEmpty();
}

std::optional<std::string> unlessBlank(const std::optional<std::string>& text) {
  return blank(text) ? std::nullopt : text;
}

void logFailure(std::string_view page, std::string_view message) {
  TazelLogger::errorEntry(page, message, {.error = LogError::of(std::current_exception())});
}

}  // namespace

// Used when the server has no account for the user. Blank cloud values are stored as absent, not
// as empty strings.
Account newSignInAccount(const CloudUserInfo& user, bool receivePromotionalMedia) {
  Account::Fields fields;
  fields.id = user.uid;
  fields.email = unlessBlank(user.email);
  fields.name = unlessBlank(user.displayName);
  fields.isEarlyAccessUser = true;
  fields.receivePromotionalMedia = receivePromotionalMedia;
  return Account(std::move(fields));
}

// The cloud's value wins unless it is blank. With the stored name "Old", a cloud name "New" gives
// "New", while " " leaves "Old". Only these two fields are put into the changes.
Account linkedAccount(const Account& account, const CloudUserInfo& user) {
  Account::Changes changes;
  changes.email = blank(user.email) ? account.email() : user.email;
  changes.name = blank(user.displayName) ? account.name() : user.displayName;
  return account.copyWith(changes);
}

std::string signInNextRoute(bool notOnboarded, const std::optional<CloudUserInfo>& user) {
  // Tested first, so an unverified email leads here whether or not the user is onboarded. Without
  // a cloud user there is nothing to verify and the test is skipped.
  if (user && !user->emailVerified) return "/verify-email";
  return notOnboarded ? "/setup" : "/accessibility";
}

QCoro::Task<SignInCompletion> completeSignIn(OnboardingStore& store, bool isAnonymousLink,
                                             bool receivePromotionalMedia) {
  try {
    const AccountExistence existence = co_await store.checkAccountExistence();
    // A failed read must not pass for "not found": the branch below would then save a fresh
    // account for someone who may already have one.
    if (std::holds_alternative<AccountReadError>(existence)) {
      co_await store.releaseAuthSession();
      co_return SignInCompletion{.errorKey = "authVerifyAccountServerError"};
    }
    const auto user = store.cloudUser();
    const auto stored = store.account();
    // Comes before the not-found case, so linking updates the stored account even if the server
    // knows none yet. A link without a stored account falls through and may create one.
    if (isAnonymousLink && stored) {
      const Account linked = user ? linkedAccount(*stored, *user) : *stored;
      if (!co_await store.updateAccount(linked, true)) {
        co_return SignInCompletion{.errorKey = "authLinkAccountServerError"};
      }
    } else if (std::holds_alternative<AccountNotFound>(existence)) {
      // The null test must stay on the left: it keeps *user from being read when there is no cloud
      // user, which counts as a failed save.
      if (!user ||
          !co_await store.updateAccount(newSignInAccount(*user, receivePromotionalMedia), true)) {
        co_return SignInCompletion{.errorKey = "onboardingServerAccountError"};
      }
    }
    // Runs after the account is saved, so that initialising can find it on the server.
    if (!co_await store.init(true))
      co_return SignInCompletion{.errorKey = "authInitializeAppError"};
    // A successful init does not prove that an account was loaded, hence the separate test.
    if (!store.hasAccount()) co_return SignInCompletion{.errorKey = "authRegisterAccountError"};
    // A link ends here, before signInNextRoute, so an unverified email does not send it to
    // "/verify-email".
    if (isAnonymousLink) co_return SignInCompletion{.route = "account", .linked = true};
    // The cloud user is read again, since the copy taken above dates from before the save and
    // init.
    co_return SignInCompletion{.route = signInNextRoute(store.notOnboarded(), store.cloudUser())};
  } catch (...) {
    logFailure("SignInPage", "Failed to complete sign-in.");
    co_return SignInCompletion{.errorKey = "authRegisterAccountError"};
  }
}

// The name is the one typed in the form, even when absent, so leaving the field empty clears an
// earlier name. A new account starts with early access on and promotional media off.
Account setupAccount(const std::optional<Account>& existing, const std::string& uid,
                     const std::optional<std::string>& cloudEmail,
                     const std::optional<std::string>& name) {
  Account::Fields fields;
  fields.id = uid;
  fields.email = existing ? existing->email() : cloudEmail;
  // Covers an existing account that has no email; a stored one is kept ahead of the cloud's.
  if (!fields.email) fields.email = cloudEmail;
  fields.name = name;
  fields.isEarlyAccessUser = existing ? existing->isEarlyAccessUser() : true;
  fields.receivePromotionalMedia = existing ? existing->receivePromotionalMedia() : false;
  // The account is built anew instead of copied, so whatever is not carried over here falls back
  // to its default. A new field on Account needs a line here to survive a repeated set-up.
  if (existing) {
    fields.entityIds = existing->entityIds();
    fields.favorites = existing->favorites();
    fields.tags = existing->tags();
    fields.debugUser = existing->debugUser();
  }
  return Account(std::move(fields));
}

Entity setupEntity(const std::optional<Entity>& existing, const std::string& uid,
                   LocationModelPtr location, const std::optional<std::string>& name) {
  // Access is set afresh on each run: the user is owner, sole member and admin, and nothing is
  // taken from the existing entity's privacy.
  Privacy privacy;
  privacy.owner = uid;
  privacy.users.insert(uid);
  privacy.roles.set(uid, Role::admin);
  Entity::Fields fields;
  fields.id = uid;
  fields.userLocation = std::move(location);
  fields.name = name;
  // An entity with another id belongs to a different user: with an existing id "a" and the uid
  // "b", none of its looks are taken over.
  if (existing && existing->id() == uid) {
    // A second run of the set-up (or a user who set up before) keeps the card's own looks.
    fields.colorKey = existing->colorKey();
    fields.iconKey = existing->iconKey();
    fields.photoUrl = existing->photoUrl();
    fields.associations = existing->associations();
    fields.photoSource = existing->photoSource();
    fields.nameSource = existing->nameSource();
  }
  return Entity(std::move(privacy), std::move(fields));
}

// "  Moon " becomes "Moon", and "   " becomes nullopt, which means no name.
std::optional<std::string> setupName(const QString& typed) {
  const QString trimmed = typed.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed.toStdString();
}

QCoro::Task<SetupOutcome> saveSetup(OnboardingStore& store, std::optional<std::string> name,
                                    LocationModelPtr location, bool autoDetect) {
  // Checked before the session is resolved, so a form without a location changes nothing.
  if (!location) co_return SetupOutcome{.errorKey = "onboardingTimezoneRequired"};
  try {
    const SetupSessionResult session = co_await store.resolveSetupSession();
    // Every case returns. A failure value not listed would run on to std::get, which throws and
    // ends in the generic error.
    if (const auto* failed = std::get_if<SetupSessionFailed>(&session)) {
      switch (failed->failure) {
        case SetupSessionFailure::signInUnreachable:
          co_return SetupOutcome{.errorKey = "onboardingSignInUnreachable"};
        case SetupSessionFailure::anonymousSignInEmpty:
          co_return SetupOutcome{.errorKey = "onboardingAnonymousSignInError"};
        case SetupSessionFailure::invalidSession:
          co_return SetupOutcome{.errorKey = "onboardingSessionInvalid"};
      }
    }
    const auto& ready = std::get<SetupSessionReady>(session);
    const auto user = store.cloudUser();
    const Account account =
        setupAccount(store.account(), ready.uid, user ? user->email : std::nullopt, name);
    // An empty uid stops here, before anything is saved under it.
    if (ready.uid.empty() || !co_await store.updateAccount(account, true)) {
      co_return SetupOutcome{.errorKey = "onboardingServerAccountError"};
    }
    // A session that was already authenticated skips this step.
    if (ready.isNewAnonymousSession || !store.isAuthenticated()) {
      if (!co_await store.init(true))
        co_return SetupOutcome{.errorKey = "onboardingSetupInitError"};
    }
    // Logged once init has succeeded, and only for a session newly made in this run.
    if (ready.isNewAnonymousSession) store.logEvent("signed_in");
    // store.user() is read only now, after init, so that an entity loaded by it can keep its
    // looks.
    if (!co_await store.updateUser(setupEntity(store.user(), ready.uid, location, name), true)) {
      co_return SetupOutcome{.errorKey = "onboardingSetupAccountError"};
    }
    // Account and entity are saved by now, so a failure of this one preference is logged and
    // set-up still completes.
    try {
      co_await store.setUseSystemTimezone(autoDetect);
    } catch (...) {
      logFailure("SetupPage", "Failed to save Auto Detect during setup.");
    }
    store.logEvent("onboarding_completed");
    co_return SetupOutcome{.route = "/demo"};
  } catch (...) {
    logFailure("SetupPage", "Setup failed.");
    co_return SetupOutcome{.errorKey = "onboardingSetupGenericError"};
  }
}

std::string migrationRoute(bool notOnboarded) {
  // Makes no email check, unlike signInNextRoute.
  return notOnboarded ? "/setup" : "/home";
}

}  // namespace meridale
