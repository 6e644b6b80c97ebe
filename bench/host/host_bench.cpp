/*
 * Measures the host program from outside, as a child process: the time from launch to first frame,
 * and the memory it holds when idle. The first run pairs a copy of the program with an empty
 * module and waits for the word that module prints. The second starts the program in place, lets
 * xdotool find its window and then reads /proc, so it needs Linux and an X display.
 */
#include <bench_support/bench_main.h>
#include <benchmark/benchmark.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace {

// Reads VmRSS of a process in KiB.
double residentKiB(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    // "VmRSS:  2048 kB" loses its label, is trimmed to "2048 kB" and gives 2048.
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toDouble();
  }
  return 0;
}

// Process start to the first frame of the window, with an empty module as data/app.so.
void BM_StartToFirstFrame(benchmark::State& state) {
  QTemporaryDir folder;
  const QString program = folder.filePath("meridale");
  // The host loads data/app.so from beside itself, hence a copy; one serves all iterations,
  // outside the timing.
  QFile::copy(MERIDALE_PROGRAM, program);
  QDir(folder.path()).mkdir("data");
  QFile::copy(MERIDALE_EMPTY_MODULE, folder.filePath("data/app.so"));
  for (auto _ : state) {
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    QByteArray out;
    while (!out.contains("frame") && process.waitForReadyRead(30000)) out += process.readAll();
    // Taken before the wait for the exit, so shutdown is not counted.
    state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    if (!out.contains("frame")) state.SkipWithError("no first frame");
    process.waitForFinished(30000);
  }
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The program with its real module, one second after its window is on screen.
void BM_ResidentMemoryIdle(benchmark::State& state) {
  double kib = 0;
  for (auto _ : state) {
    QProcess program;
    program.start(MERIDALE_PROGRAM, {});
    QProcess search;
    // With --sync xdotool blocks until a visible window matches.
    search.start("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^Meridale$"});
    if (!search.waitForFinished(30000)) state.SkipWithError("no window");
    QThread::sleep(1);
    // Overwritten on each pass: the counter reports the last run, not a mean.
    kib = residentKiB(program.processId());
    program.terminate();
    program.waitForFinished(30000);
  }
  state.counters["rss_MiB"] = kib / 1024;
}
BENCHMARK(BM_ResidentMemoryIdle)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  return meridale::bench::runBenchmarks(argc, argv);
}
