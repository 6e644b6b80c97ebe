#include <firebase/session_store.h>
#include <gtest/gtest.h>
#include <test_support/run_task.h>

#include <QUuid>

namespace meridale {
namespace {

using testing::runTask;

// Holds with a working credential store and without one (then in memory for the run).
TEST(SessionStoreTest, KeychainStoreKeepsAndForgetsTheSession) {
  KeychainSessionStore store(
      "meridale-tests",
      "session-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString());
  EXPECT_FALSE(runTask(store.read()));
  runTask(store.write("{\"secret\":1}"));
  EXPECT_EQ(runTask(store.read()), "{\"secret\":1}");
  runTask(store.remove());
  EXPECT_FALSE(runTask(store.read()));
}

}  // namespace
}  // namespace meridale
