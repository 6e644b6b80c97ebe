#pragma once

#include <firebase_testing/emulators.h>
#include <gtest/gtest.h>
#include <test_support/run_task.h>
#include <QCoroTask>

#include <atomic>

namespace meridale::testing {

// The auth and storage emulators, started once for this test program and stopped at its end.
class LocalCloud : public ::testing::Environment {
 public:
  static LocalCloud& instance();

  void SetUp() override;
  void TearDown() override;

  AuthEmulator auth;
  StorageEmulator storage;
  FirebaseOptions options() const { return emulatorOptions(&auth, &storage); }
};

// A fresh e-mail address per call, so tests never collide on accounts.
std::string uniqueEmail();

template <typename T>
T run(QCoro::Task<T> task) {
  return runTask(std::move(task));
}

}  // namespace meridale::testing
