#pragma once

#include <functional>

namespace meridale {

class FirebaseAuth;
class TazelGoogleProvider;

// The sign-in views' clients in the program's view scope: the authentication client and the
// Google provider the start-up made, read when a view acts. Either may give none (the program
// has not made it, or made no provider); the views then report the sign-in as unavailable.
struct SignInViewServices {
  std::function<FirebaseAuth*()> auth;
  std::function<TazelGoogleProvider*()> googleProvider;

  const char* missing() const {
    if (!auth) return "auth";
    if (!googleProvider) return "googleProvider";
    return nullptr;
  }
};

}  // namespace meridale
