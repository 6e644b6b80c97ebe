#pragma once

#include <QCoroTask>

#include <functional>
#include <optional>
#include <string>

#include "services/cloud_documents.h"

namespace meridale {

// The signed-in user as the store needs to know it.
struct SessionUser {
  std::string uid;
  bool isAnonymous = false;

  friend bool operator==(const SessionUser&, const SessionUser&) = default;
};

// What the store needs of the authentication service.
class AuthSession {
 public:
  using StateListener = std::function<void(const std::optional<SessionUser>&)>;

  virtual ~AuthSession() = default;
  virtual std::optional<SessionUser> currentUser() const = 0;
  // Calls `listener` with the current user on a later turn of the event loop, then after every
  // sign-in, sign-out or change of the uid.
  virtual cloud::CloudSubscription authStateChanges(StateListener listener) = 0;
  // The user of a new anonymous session, or none when the service gave none.
  virtual QCoro::Task<std::optional<SessionUser>> signInAnonymously() = 0;
};

}  // namespace meridale
