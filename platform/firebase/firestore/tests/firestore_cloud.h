#pragma once

#include <firebase_testing/emulators.h>
#include <firestore/firebase_firestore.h>
#include <gtest/gtest.h>
#include <test_support/run_task.h>

#include <memory>
#include <optional>
#include <string>

namespace meridale::testing {

// The document database emulator with the repository's rules, started once for this program.
class FirestoreCloud : public ::testing::Environment {
 public:
  static FirestoreCloud& instance();
  void SetUp() override;
  void TearDown() override;

  FirestoreEmulator emulator;

  // A client whose calls carry a token of `uid`, or of nobody when empty. It reaches the
  // emulator through `host` when given (a relay a test can close).
  std::unique_ptr<FirebaseFirestore> clientAs(const std::string& uid, const std::string& host = {});
  // A client that bypasses the rules, for setting up documents.
  std::unique_ptr<FirebaseFirestore> ownerClient();
  // The authentication emulator, started on first use.
  AuthEmulator& auth();

 private:
  std::unique_ptr<AuthEmulator> auth_;
};

// An unsigned ID token for `uid`, as the auth emulator hands out.
std::string emulatorIdToken(const std::string& uid);

// A uid of its own for each call, so tests never share documents.
std::string uniqueUid(const std::string& name);

// The code of the FirestoreException the task throws, or "ok".
template <typename T>
std::string failureCode(QCoro::Task<T> task) {
  try {
    runTask(std::move(task));
  } catch (const FirestoreException& error) {
    return error.code();
  }
  return "ok";
}

// Runs a write in the background and records how it ended.
struct BackgroundWrite {
  explicit BackgroundWrite(QCoro::Task<void> write) : task(run(std::move(write), outcome)) {}
  static QCoro::Task<void> run(QCoro::Task<void> write, std::shared_ptr<std::string> outcome) {
    try {
      co_await std::move(write);
      *outcome = "ok";
    } catch (const FirestoreException& error) {
      *outcome = error.code();
    }
  }
  bool settled() const { return !outcome->empty(); }
  std::shared_ptr<std::string> outcome = std::make_shared<std::string>();
  QCoro::Task<void> task;
};

}  // namespace meridale::testing
