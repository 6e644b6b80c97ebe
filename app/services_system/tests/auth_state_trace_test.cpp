/*
 * Checks the text that a sign-in state change writes to a stream. Each table row pairs a change
 * with the exact output expected, trailing newline included.
 */
#include "services_system/auth_state_trace.h"

#include <gtest/gtest.h>

#include <sstream>

namespace meridale {
namespace {

std::string trace(const AuthStateChange& change) {
  std::ostringstream out;
  logFirebaseAuthState(change, out);
  return out.str();
}

TEST(AuthStateTrace, WritesOneLinePerItem) {
  struct Case {
    AuthStateChange change;
    std::string lines;
  };
  // The failed row carries a detail and so yields a second line, while the last row prints its raw
  // name after "Unknown:" instead of "changed:".
  const std::vector<Case> cases = {
      {{AuthStateKind::signedIn}, "[AuthState] changed: SignedIn\n"},
      {{AuthStateKind::mfaRequired}, "[AuthState] changed: MFARequired\n"},
      {{AuthStateKind::smsCodeRequested}, "[AuthState] changed: SMSCodeRequested\n"},
      {{AuthStateKind::authFailed, "wrong-password"},
       "[AuthState] changed: AuthFailed\n\t\t\u21AAException: wrong-password\n"},
      {{AuthStateKind::uninitialized}, "[AuthState] changed: Uninitialized\n"},
      {{AuthStateKind::other, "", "Mystery"}, "[AuthState] Unknown: Mystery\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(trace(c.change), c.lines);
}

}  // namespace
}  // namespace meridale
