#pragma once

#include <gtest/gtest.h>

#include <exception>

#include "firebase_testing/emulators.h"

namespace meridale::testing {

// The auth emulator of a test program: started before its first test, stopped after its last.
class AuthEmulatorEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    try {
      emulator.start();
    } catch (const std::exception& error) {
      FAIL() << error.what();
    }
  }
  void TearDown() override { emulator.stop(); }

  AuthEmulator emulator;
};

// Registers the environment with GoogleTest (once, at namespace scope of the test program).
inline AuthEmulatorEnvironment* addAuthEmulatorEnvironment() {
  return static_cast<AuthEmulatorEnvironment*>(
      ::testing::AddGlobalTestEnvironment(new AuthEmulatorEnvironment));
}

}  // namespace meridale::testing
