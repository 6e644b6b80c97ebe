#pragma once

namespace meridale {

class FirebaseAuth;
class TazelGoogleProvider;

// The authentication client and the Google provider the start-up made, for the sign-in views.
// The program sets them after creating them and clears them before they go.
class SignInServices {
 public:
  SignInServices() = delete;

  static void setAuth(FirebaseAuth* auth);
  static FirebaseAuth* auth();
  static void setGoogleProvider(TazelGoogleProvider* provider);
  static TazelGoogleProvider* googleProvider();
};

}  // namespace meridale
