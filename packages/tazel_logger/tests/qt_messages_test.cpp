/*
 * Checks that messages written through Qt's logging macros arrive at the logger with the right
 * level, category name and text. A recorder installed at the start of each test collects the
 * resulting entries. The second test covers threads: a message from a worker is held until the
 * logging thread processes its events.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QThread>

#include <tazel_logger_testing/log_recorder.h>

namespace meridale {
namespace {

// No severity threshold is given, so Qt enables the category from debug upwards by default.
Q_LOGGING_CATEGORY(zonesCategory, "meridale.zones")

TEST(QtMessagesTest, QtMessagesReachTheLoggerUnderTheirCategory) {
  const auto recorder = testing::LogRecorder::install();
  qCDebug(zonesCategory) << "loaded" << 597;
  qCInfo(zonesCategory, "reloaded");
  qWarning("no such zone: %s", "Mars/Olympus");
  qCritical() << "database unreadable";

  ASSERT_EQ(recorder->entries.size(), 4u);
  struct Expected {
    LogLevel level;
    const char* logger;
    const char* message;
  };
  // The macros without a category log under Qt's "default" name, and a critical message becomes an
  // error.
  const Expected expected[] = {
      {LogLevel::debug, "meridale.zones", "loaded 597"},
      {LogLevel::info, "meridale.zones", "reloaded"},
      {LogLevel::warning, "default", "no such zone: Mars/Olympus"},
      {LogLevel::error, "default", "database unreadable"},
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(recorder->entries[i].level, expected[i].level) << i;
    EXPECT_EQ(recorder->entries[i].loggerName, expected[i].logger) << i;
    EXPECT_EQ(recorder->entries[i].message, expected[i].message) << i;
  }
}

// The logger runs on one thread: a worker's message waits for that thread's event loop.
TEST(QtMessagesTest, MessagesOfOtherThreadsAreLoggedOnTheLoggingThread) {
  const auto recorder = testing::LogRecorder::install();
  QThread* worker = QThread::create([] { qWarning("from a worker"); });
  worker->start();
  // Once the worker has finished, its message has been issued, so the empty recorder shows it is
  // pending and not merely late. Waiting is also needed before the delete, as a QThread must not
  // be destroyed while running.
  worker->wait();
  delete worker;
  EXPECT_TRUE(recorder->entries.empty());
  // Runs the pending events on this thread, which delivers the waiting message.
  QCoreApplication::processEvents();
  ASSERT_EQ(recorder->entries.size(), 1u);
  EXPECT_EQ(recorder->entries[0].message, "from a worker");
  EXPECT_EQ(recorder->entries[0].level, LogLevel::warning);
}

}  // namespace
}  // namespace meridale
