/*
 * Measures how long the real program takes from process launch to its first frame, using a home
 * directory filled with cached data. The home is seeded once, before the timed loop, and each
 * iteration launches a fresh process that inherits it through the environment. The parent reads
 * the child's trace output, notes the elapsed time as each expected step appears, then stops the
 * child. Step times are averaged into counters.
 */
#include <bench_support/bench_main.h>
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <box_store/box_store.h>
#include <core/location/timezone_model.h>
#include <core/model/account.h>
#include <core/model/entity.h>
#include <tazel_storage/shared_preferences_backend.h>
#include <tazel_storage/tazel_storage.h>
#include "cached_home.h"

namespace meridale {
namespace {

constexpr int kEntities = 500;

// A home whose program finds a signed-in user's cache of 500 entities, past its first run.
void seedHome(const QString& home) {
  // Changes this process's own environment, which the child later copies, so seeding must come
  // before the launch. With the XDG variables unset, their standard locations fall back to paths
  // under HOME.
  qputenv("HOME", home.toUtf8());
  qunsetenv("XDG_DATA_HOME");
  qunsetenv("XDG_CONFIG_HOME");
  qunsetenv("XDG_DOCUMENTS_DIR");
  bench::seedCachedHome(kEntities);
}

// The start-up steps the program traces, each timed from the process start to its line.
const std::vector<std::string> kSteps = {"begin",  "core",  "cloud",     "storage", "services",
                                         "window", "store", "reminders", "route",   "first frame"};

void BM_ColdStartFromCache(benchmark::State& state) {
  QTemporaryDir home;
  // MERIDALE_BENCH_SEED_ONLY=DIR seeds DIR and stops, for profiling the program by hand there;
  // MERIDALE_BENCH_PROGRAM=FILE starts another build of the program, to compare two.
  if (const QString keep = qEnvironmentVariable("MERIDALE_BENCH_SEED_ONLY"); !keep.isEmpty()) {
    seedHome(keep);
    state.SkipWithError("seeded only");
    return;
  }
  seedHome(home.path());
  std::map<std::string, double> stepTotals;
  for (auto _ : state) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("MERIDALE_STARTUP_TRACE", "1");
    program.setProcessEnvironment(environment);
    // Trace lines are found whether the child writes them to stdout or stderr.
    program.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    program.start(qEnvironmentVariable("MERIDALE_BENCH_PROGRAM", QStringLiteral(MERIDALE_PROGRAM)),
                  {});
    QByteArray out;
    std::size_t next = 0;
    // The 30 s limit applies to each wait for output, not to the whole start.
    while (next < kSteps.size() && program.waitForReadyRead(30000)) {
      out += program.readAll();
      // Output accumulates, so a line split across two reads still matches. Steps are matched in
      // order: one that never appears holds back all later ones.
      while (next < kSteps.size() && out.contains(("startup: " + kSteps[next]).c_str())) {
        stepTotals[kSteps[next]] += timer.nsecsElapsed() / 1e6;
        ++next;
      }
    }
    // Taken before the child is stopped, so its shutdown is not counted.
    state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    if (next < kSteps.size()) {
      state.SkipWithError("the program never drew its first route");
      std::fputs(out.constData(), stderr);
    }
    program.terminate();
    if (!program.waitForFinished(10000)) program.kill();
  }
  for (const auto& [step, total] : stepTotals) {
    std::string name = step;
    std::replace(name.begin(), name.end(), ' ', '_');
    // Times are cumulative from launch: 4200 ms summed over 10 runs reports 420.
    state.counters[name + "_ms"] = total / static_cast<double>(state.iterations());
  }
}
BENCHMARK(BM_ColdStartFromCache)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace meridale

int main(int argc, char** argv) {
  return meridale::bench::runBenchmarksIn<QCoreApplication>(
      argc, argv, {.prepare = [] {
        QCoreApplication::setApplicationName(QStringLiteral("Meridale"));
        return true;
      }});
}
