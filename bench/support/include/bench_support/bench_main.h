#pragma once

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>

#include <tazel_logger/tazel_logger.h>

namespace meridale::bench {

// Runs the benchmarks this program registered; what main returns.
inline int runBenchmarks(int& argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// The same inside a GUI application on the offscreen platform: for programs that lay out
// text, paint or grab frames without a display.
inline int runOffscreenBenchmarks(int& argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  return runBenchmarks(argc, argv);
}

// The same inside a core application with the logger silent: for the store and services,
// whose logging would otherwise be measured too.
inline int runQuietBenchmarks(int& argc, char** argv) {
  QCoreApplication app(argc, argv);
  TazelLogger::init(LogMode::silent, false);
  return runBenchmarks(argc, argv);
}

}  // namespace meridale::bench
