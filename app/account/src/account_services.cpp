/*
 * Keeps the account services in one process-wide place, where set() fills them and the getters
 * read them.
 */
#include "account/account_services.h"

namespace meridale {

namespace {
struct Held {
  FirebaseAuth* auth = nullptr;
  std::vector<std::string> providers;
  AccountServices::DeletionSteps steps;
  std::function<void()> listener;
};
// Built on first use, so it does not depend on the initialisation order of other statics.
Held& held() {
  static Held value;
  return value;
}
}  // namespace

void AccountServices::set(FirebaseAuth* auth, std::vector<std::string> configuredProviders,
                          DeletionSteps deletionSteps) {
  held().auth = auth;
  held().providers = std::move(configuredProviders);
  held().steps = std::move(deletionSteps);
  // Called last, so that the listener already reads the new values.
  if (held().listener) held().listener();
}

FirebaseAuth* AccountServices::auth() {
  return held().auth;
}
const std::vector<std::string>& AccountServices::configuredProviders() {
  return held().providers;
}
const AccountServices::DeletionSteps& AccountServices::deletionSteps() {
  return held().steps;
}
// Holds a single listener: a later one replaces it, and registering does not call it.
void AccountServices::onChanged(std::function<void()> listener) {
  held().listener = std::move(listener);
}

}  // namespace meridale
