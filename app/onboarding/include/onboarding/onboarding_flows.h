#pragma once

#include <QCoroTask>

#include <functional>
#include <optional>
#include <string>

#include <core/model/account.h>
#include <core/model/entity.h>

#include "onboarding/onboarding_store.h"

namespace meridale {

// ---- sign-in ----

// The record a first sign-in creates: early access, the consent as ticked, blank texts as none.
Account newSignInAccount(const CloudUserInfo& user, bool receivePromotionalMedia);
// The record after linking a credential: the cloud user's address and name where they are not
// blank, else the record's own.
Account linkedAccount(const Account& account, const CloudUserInfo& user);
// Where the first run goes after a sign-in: "/verify-email" for an unverified address, else
// "/setup" or "/accessibility" by whether the user is set up.
std::string signInNextRoute(bool notOnboarded, const std::optional<CloudUserInfo>& user);

// The catalogue keys of what `next` ends with.
struct SignInCompletion {
  std::optional<std::string> errorKey;  // a snack bar
  std::optional<std::string> route;     // go on
  bool linked = false;                  // the account-linked dialog, then "account"
};

// What follows a successful sign-in, registration or link: the account record made sure of,
// the store re-initialised, the next route decided. Failures end with a message key.
QCoro::Task<SignInCompletion> completeSignIn(OnboardingStore& store, bool isAnonymousLink,
                                             bool receivePromotionalMedia);

// ---- set-up ----

// The account record of the set-up page: an existing record keeps everything but the name.
Account setupAccount(const std::optional<Account>& existing, const std::string& uid,
                     const std::optional<std::string>& cloudEmail,
                     const std::optional<std::string>& name);
// The user's own entity: the chosen location and name over what an existing entity already has
// (its picture, icon, colour and links stay).
Entity setupEntity(const std::optional<Entity>& existing, const std::string& uid,
                   LocationModelPtr location, const std::optional<std::string>& name);
// The name typed, trimmed; none when blank.
std::optional<std::string> setupName(const QString& typed);

struct SetupOutcome {
  std::optional<std::string> errorKey;
  std::optional<std::string> route;
};

// The Next button of the set-up page.
QCoro::Task<SetupOutcome> saveSetup(OnboardingStore& store, std::optional<std::string> name,
                                    LocationModelPtr location, bool autoDetect);

// ---- migration ----
std::string migrationRoute(bool notOnboarded);

}  // namespace meridale
