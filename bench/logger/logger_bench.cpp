// The cost of a log call that reaches no sink (it must allocate nothing) and of one that is
// printed. Allocations are counted by replacing the global operator new.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "tazel_logger/tazel_logger.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// malloc/free pairs behind new/delete are what a replacement allocator is; g++ cannot tell.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace meridale {
namespace {

class Bench {};

// Writes each entry's message to /dev/null, as a console printer would to a closed terminal.
class NullPrinter final : public LogPrinter {
 public:
  NullPrinter() : out_(std::fopen("/dev/null", "w")) {}
  ~NullPrinter() override {
    if (out_) std::fclose(out_);
  }
  void log(const LogEntry& entry) override {
    if (out_) std::fprintf(out_, "%s %s\n", entry.loggerName.c_str(), entry.message.c_str());
  }

 private:
  std::FILE* out_;
};

constexpr int kProbeCalls = 1000;

// Allocations per call, counted outside the timed loop, whose bookkeeping allocates itself.
template <typename Call>
double allocationsPerCall(Call&& call) {
  const long before = allocations.load();
  for (int i = 0; i < kProbeCalls; ++i) call();
  return static_cast<double>(allocations.load() - before) / kProbeCalls;
}

template <typename Call>
void run(benchmark::State& state, Call&& call, bool mustNotAllocate) {
  const double perCall = allocationsPerCall(call);
  for (auto _ : state) call();
  state.counters["allocs/call"] = perCall;
  if (mustNotAllocate && perCall != 0) state.SkipWithError("a call without sink allocated");
}

// Silent mode: info stops at the mode test.
void BM_InfoSilent(benchmark::State& state) {
  TazelLogger::resetForTesting();
  TazelLogger::init(LogMode::silent, false);
  run(
      state, [] { TazelLogger::info<Bench>("no sink"); }, true);
}
BENCHMARK(BM_InfoSilent);

// Silent mode without a crash delegate: a warning runs up to the eligibility test.
void BM_WarningNoSink(benchmark::State& state) {
  TazelLogger::resetForTesting();
  TazelLogger::init(LogMode::silent, true);
  run(
      state, [] { TazelLogger::warning<Bench>("no sink"); }, true);
}
BENCHMARK(BM_WarningNoSink);

// Enabled without a printer: the eligibility test alone decides.
void BM_ErrorEnabledNoPrinter(benchmark::State& state) {
  TazelLogger::resetForTesting();
  TazelLogger::init(LogMode::enabled, true);
  TazelLogger::setPrinter(nullptr);
  run(
      state, [] { TazelLogger::error<Bench>("no sink", {.skipCrashReporting = true}); }, true);
}
BENCHMARK(BM_ErrorEnabledNoPrinter);

// Printed, with a method name: no call stack.
void BM_InfoPrintedWithMethod(benchmark::State& state) {
  TazelLogger::resetForTesting();
  TazelLogger::init(LogMode::enabled, true);
  TazelLogger::setPrinter(std::make_shared<NullPrinter>());
  run(
      state, [] { TazelLogger::info<Bench>("printed", {.method = "run"}); }, false);
}
BENCHMARK(BM_InfoPrintedWithMethod);

// Printed with the call stack captured, as before the application silences the logger.
void BM_InfoPrintedWithCallStack(benchmark::State& state) {
  TazelLogger::resetForTesting();
  TazelLogger::init(LogMode::enabled, true);
  TazelLogger::setPrinter(std::make_shared<NullPrinter>());
  run(
      state, [] { TazelLogger::info<Bench>("printed"); }, false);
}
BENCHMARK(BM_InfoPrintedWithCallStack);

}  // namespace
}  // namespace meridale

BENCHMARK_MAIN();
