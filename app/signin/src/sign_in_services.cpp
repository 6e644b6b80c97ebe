/*
 * Keeps two process-wide pointers, null until set. Nothing here owns or deletes them, so the
 * caller must keep the objects alive while they are in use.
 */
#include "signin/sign_in_services.h"

namespace meridale {
namespace {

FirebaseAuth* theAuth = nullptr;
TazelGoogleProvider* theGoogleProvider = nullptr;

}  // namespace

void SignInServices::setAuth(FirebaseAuth* auth) {
  theAuth = auth;
}
FirebaseAuth* SignInServices::auth() {
  return theAuth;
}
void SignInServices::setGoogleProvider(TazelGoogleProvider* provider) {
  theGoogleProvider = provider;
}
TazelGoogleProvider* SignInServices::googleProvider() {
  return theGoogleProvider;
}

}  // namespace meridale
