// Round trips against the local document database emulator.
#include <bench_support/bench_main.h>
#include <benchmark/benchmark.h>
#include <firebase_testing/emulators.h>
#include <firestore/firebase_firestore.h>
#include <test_support/run_task.h>
#include <QCoreApplication>
#include <QDeadlineTimer>

#include <iostream>
#include <memory>
#include <optional>

namespace meridale {
namespace {

// Set by main's prepare step once the emulator runs. main's optional owns the object, so nothing
// here may delete it.
testing::FirestoreEmulator* emulator = nullptr;

std::unique_ptr<FirebaseFirestore> ownerClient() {
  auto client = std::make_unique<FirebaseFirestore>(
      testing::emulatorOptions(nullptr, nullptr, emulator), nullptr);
  // The emulator takes the bearer token "owner" as an administrator, so the security rules do not
  // apply to these writes.
  client->setTokenSource(
      [](bool) -> QCoro::Task<std::optional<std::string>> { co_return std::string("owner"); });
  return client;
}

// Turns the event loop in short slices, because the callbacks that make done() true arrive through
// it. The condition is tested before the deadline, so one met in the last slice still counts;
// false means 30 s passed.
bool waitFor(const std::function<bool()>& done) {
  QDeadlineTimer deadline(std::chrono::seconds(30));
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
  }
  return true;
}

// One set, from the call until the server's acknowledgement.
void BM_AcknowledgedWrite(benchmark::State& state) {
  auto client = ownerClient();
  const auto doc = client->doc("bench/write");
  // The emulator's first calls warm it up; they are not the figure.
  for (int warm = 0; warm < 20; ++warm) testing::runTask(doc.set({{"n", -1}}));
  std::int64_t i = 0;
  for (auto _ : state) {
    // A new n each time, from 1 on after the warm-up's -1, so that no set merely repeats the
    // stored contents.
    testing::runTask(doc.set({{"n", ++i}, {"name", "round trip"}}));
  }
}
// Wall time, since the thread's CPU time would leave out the waiting for the server.
BENCHMARK(BM_AcknowledgedWrite)->UseRealTime()->Unit(benchmark::kMillisecond);

// A second client's write until the listener of the first client sees it.
void BM_WriteToListenerSnapshot(benchmark::State& state) {
  auto listening = ownerClient();
  auto writing = ownerClient();
  std::int64_t seen = -1;
  auto registration =
      listening->doc("bench/listen")
          .snapshots(
              [&](const DocumentSnapshot& snapshot) {
                // A missing document or field reads as -1, which no target equals, as they start
                // at 1.
                seen = snapshot.exists ? snapshot.data.value("n", std::int64_t{-1}) : -1;
              },
              [&](const FirestoreException& error) { state.SkipWithError(error.what()); });
  if (!waitFor([&] { return seen == -1; })) return;
  std::int64_t i = 0;
  for (auto _ : state) {
    const auto target = ++i;
    // Held, not awaited: the clock must stop at the listener's snapshot, which need not come after
    // the acknowledgement.
    auto write = writing->doc("bench/listen").set({{"n", target}});
    if (!waitFor([&] { return seen == target; })) {
      state.SkipWithError("no snapshot");
      break;
    }
    // The acknowledgement is collected off the clock, and before the next pass, so that writes
    // never overlap.
    state.PauseTiming();
    testing::runTask(std::move(write));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WriteToListenerSnapshot)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace meridale

int main(int argc, char** argv) {
  // Empty until prepare fills it, so that an exception from construction or start is caught there
  // and reported as false.
  std::optional<meridale::testing::FirestoreEmulator> emulator;
  return meridale::bench::runBenchmarksIn<QCoreApplication>(
      argc, argv,
      {.prepare =
           [&emulator] {
             try {
               emulator.emplace().start();
             } catch (const std::exception& error) {
               std::cerr << "emulator: " << error.what() << "\n";
               return false;
             }
             meridale::emulator = &*emulator;
             return true;
           },
       .finish =
           [&emulator](std::size_t) {
             emulator->stop();
             return 0;
           }});
}
