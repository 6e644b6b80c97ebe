// The cost of a log call that reaches no sink (it must allocate nothing) and of one that is
// printed. Allocations are counted by replacing the global operator new.
#include <bench_support/bench_main.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#ifdef MERIDALE_BENCH_SPDLOG
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>
#endif

#include "tazel_logger/composable_printer.h"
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

// The windowed program's console printer (timestamp, emoji, caller), writing to /dev/null.
std::shared_ptr<LogPrinter> nullConsolePrinter() {
  static std::FILE* out = std::fopen("/dev/null", "w");
  return std::make_shared<ComposablePrinter>(
      LogDecorators{std::make_shared<TimestampDecorator>(), std::make_shared<EmojiDecorator>(),
                    std::make_shared<PrefixDecorator>()},
      [](const std::string& line) {
        if (out) std::fprintf(out, "%s\n", line.c_str());
      });
}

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
  TazelLogger::setPrinter(nullConsolePrinter());
  run(
      state, [] { TazelLogger::info<Bench>("printed", {.method = "run"}); }, false);
}
BENCHMARK(BM_InfoPrintedWithMethod);

// Printed with the call stack captured and searched for the caller, as before the application
// silences the logger.
void BM_InfoPrintedWithCallStack(benchmark::State& state) {
  TazelLogger::resetForTesting();
  TazelLogger::init(LogMode::enabled, true);
  TazelLogger::setPrinter(nullConsolePrinter());
  run(
      state, [] { TazelLogger::info<Bench>("printed"); }, false);
}
BENCHMARK(BM_InfoPrintedWithCallStack);

#ifdef MERIDALE_BENCH_SPDLOG
// The peer: spdlog's file sink to /dev/null with a pattern of the same parts (time, level,
// logger name, message), the same call with a method name as a second argument.
void BM_PeerSpdlogInfo(benchmark::State& state) {
  auto sink = std::make_shared<spdlog::sinks::basic_file_sink_st>("/dev/null");
  spdlog::logger logger("Bench", sink);
  logger.set_pattern("%Y-%m-%dT%H:%M:%S.%f [%l] [%n.%!] %v");
  run(
      state, [&] { logger.info("printed {}", "run"); }, false);
}
BENCHMARK(BM_PeerSpdlogInfo);
#endif

// The capture alone, without naming any frame.
void BM_CaptureCallStack(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(StackTrace::current());
}
BENCHMARK(BM_CaptureCallStack);

}  // namespace
}  // namespace meridale

int main(int argc, char** argv) {
  return meridale::bench::runBenchmarks(argc, argv);
}
