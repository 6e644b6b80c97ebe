#pragma once

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>

#include <cstddef>
#include <functional>

#include <tazel_logger/tazel_logger.h>

namespace meridale::bench {

// What a benchmark program does around its runs, beside the shared main.
struct Around {
  // Once the arguments are read, before the runs: false ends the program with 1 (a service the
  // runs need did not start; it says why).
  std::function<bool()> prepare;
  // After the runs, given how many ran: what main returns.
  std::function<int(std::size_t ran)> finish;
};

// Runs the benchmarks this program registered; what main returns. Unknown arguments end it
// with 1, as the library's own main does.
inline int runBenchmarks(int& argc, char** argv, const Around& around = {}) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (around.prepare && !around.prepare()) return 1;
  const std::size_t ran = benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return around.finish ? around.finish(ran) : 0;
}

// The same inside an application of type `App` (QCoreApplication, QGuiApplication on the
// platform the environment names, QApplication).
template <typename App>
int runBenchmarksIn(int& argc, char** argv, const Around& around = {}) {
  App app(argc, argv);
  return runBenchmarks(argc, argv, around);
}

// The same inside a GUI application on the offscreen platform: for programs that lay out
// text, paint or grab frames without a display.
inline int runOffscreenBenchmarks(int& argc, char** argv, const Around& around = {}) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  return runBenchmarksIn<QGuiApplication>(argc, argv, around);
}

// The same inside a core application with the logger silent: for the store and services,
// whose logging would otherwise be measured too.
inline int runQuietBenchmarks(int& argc, char** argv, const Around& around = {}) {
  QCoreApplication app(argc, argv);
  TazelLogger::init(LogMode::silent, false);
  return runBenchmarks(argc, argv, around);
}

}  // namespace meridale::bench
