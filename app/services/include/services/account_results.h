#pragma once

#include <QCoroTask>

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include <core/model/entity.h>

#include "services/auth_session.h"
#include "services/cloud_documents.h"
#include "services/timer_source.h"

namespace meridale {

enum class EntitySaveResult { saved, entityFailed, tagsFailed };
std::string toString(EntitySaveResult result);

struct AccountExists {};
struct AccountNotFound {};
struct AccountReadError {
  std::exception_ptr error;
  std::string stackTrace;
};
using AccountExistence = std::variant<AccountExists, AccountNotFound, AccountReadError>;

enum class SetupSessionFailure { invalidSession, signInUnreachable, anonymousSignInEmpty };
std::string toString(SetupSessionFailure failure);

struct SetupSessionReady {
  std::string uid;
  bool isNewAnonymousSession = false;
};
struct SetupSessionFailed {
  SetupSessionFailure failure;
};
using SetupSessionResult = std::variant<SetupSessionReady, SetupSessionFailed>;

// Reads accounts/<uid> with the client's default source; a failed read is AccountReadError.
QCoro::Task<AccountExistence> fetchAccountExistence(cloud::CloudDocuments& db, std::string uid);

// A session for the set-up screen: the current user's, or a new anonymous one (waiting at most
// 15 seconds for it). Errors of the sign-in other than the time-out reach the caller.
QCoro::Task<SetupSessionResult> resolveSetupSession(
    std::optional<SessionUser> currentUser,
    std::function<QCoro::Task<std::optional<SessionUser>>()> signInAnonymously,
    TimerSource& timers);

// While the device zone is followed the stored user keeps the manually chosen location.
Entity persistableUserWithManualTimezone(const Entity& user, bool useSystemTimezone,
                                         const std::optional<Entity>& previousUser);

// A user with a picture of its own always shows it as custom.
Entity fixUserForPhotoSource(const Entity& user);

}  // namespace meridale
