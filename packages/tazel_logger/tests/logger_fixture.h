/*
 * Provides the common fixture for the logger tests, with a printer and a crash reporting delegate
 * that store what they receive. The logger facade is process-wide state, so the fixture resets it
 * before and after each test and fixes the time source. A test calls start() to install the two
 * sinks, logs, and then inspects their vectors.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "records_testing/fake_clock.h"
#include "tazel_logger/tazel_logger.h"

namespace meridale::testing {

class RecordingPrinter final : public LogPrinter {
 public:
  std::vector<LogEntry> entries;
  // When set, log() throws before storing, so a failed entry leaves no trace in `entries`.
  bool fail = false;
  void log(const LogEntry& entry) override {
    if (fail) throw std::runtime_error("printer failed");
    entries.push_back(entry);
  }
};

// Keeps copies of the arguments of one recordError() call, for checks after the call has returned.
struct RecordedError {
  LogError error;
  std::optional<StackTrace> stackTrace;
  bool fatal;
  std::string reason;
};

class RecordingDelegate final : public CrashReportingDelegate {
 public:
  std::vector<RecordedError> errors;
  std::vector<std::string> logs;
  // Makes both delegate methods throw before they record anything.
  bool fail = false;
  void recordError(const LogError& error, const std::optional<StackTrace>& stackTrace, bool fatal,
                   const std::string& reason) override {
    if (fail) throw std::runtime_error("delegate failed");
    errors.push_back({error, stackTrace, fatal, reason});
  }
  void log(const std::string& message) override {
    if (fail) throw std::runtime_error("delegate failed");
    logs.push_back(message);
  }
};

// Starts every test from a fresh facade, with a recording printer and delegate at hand.
class LoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TazelLogger::resetForTesting();
    LoggingFacility::setTimeSource(&fixedClock());
  }
  void TearDown() override {
    TazelLogger::resetForTesting();
    // Undoes the global setting, so the fixed clock does not reach tests that do not use this
    // fixture.
    LoggingFacility::setTimeSource(nullptr);
  }

  static const FakeClock& fixedClock() {
    // Static, because the facility is given only a pointer and the clock has to outlive each test.
    static const FakeClock clock = FakeClock::atMillis(1'700'000'000'123);
    return clock;
  }

  // Initialises in `mode` and installs the recording sinks.
  void start(LogMode mode, bool capture = true, bool withDelegate = true) {
    TazelLogger::init(mode, capture);
    // The sinks are set after init(), so they are in place when start() returns.
    TazelLogger::setPrinter(printer);
    if (withDelegate) TazelLogger::setCrashReportingDelegate(delegate);
  }

  std::shared_ptr<RecordingPrinter> printer = std::make_shared<RecordingPrinter>();
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

}  // namespace meridale::testing
