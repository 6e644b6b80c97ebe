#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <box_store/box_store.h>
#include <core/location/timezone_model.h>
#include <core/model/account.h>
#include <core/model/entity.h>
#include <firebase_testing/emulators.h>
#include <tazel_storage/shared_preferences_backend.h>
#include <tazel_storage/tazel_storage.h>
#include "cached_home.h"

namespace meridale {
namespace {

constexpr int kEntities = 500;

// ---------------------------------------------------------------- what a process costs

struct ThreadFigures {
  std::string name;
  long long wakeups = 0;
  long long cpuTicks = 0;
};

// Every thread of `pid` by its id: its name, voluntary context switches and CPU ticks.
std::map<std::string, ThreadFigures> threadsOf(qint64 pid) {
  std::map<std::string, ThreadFigures> out;
  const QString root = QStringLiteral("/proc/%1/task").arg(pid);
  for (const QString& id : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    ThreadFigures figures;
    QFile comm(root + "/" + id + "/comm");
    QFile stat(root + "/" + id + "/stat");
    QFile status(root + "/" + id + "/status");
    if (!comm.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly) ||
        !status.open(QIODevice::ReadOnly)) {
      continue;
    }
    figures.name = comm.readAll().trimmed().toStdString();
    // Fields after the name in parentheses: utime and stime are the 12th and 13th.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 12) figures.cpuTicks = fields[11].toLongLong() + fields[12].toLongLong();
    for (const QByteArray& entry : status.readAll().split('\n')) {
      if (entry.startsWith("voluntary_ctxt_switches:")) {
        figures.wakeups = entry.mid(24).trimmed().toLongLong();
      }
    }
    out[id.toStdString()] = figures;
  }
  return out;
}

double residentMiB(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:"))
      return line.mid(6).trimmed().split(' ').front().toDouble() / 1024;
  }
  return 0;
}

// The whole process's CPU time in ticks, threads that ended included.
long long processTicks(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QByteArray line = stat.readAll();
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : 0;
}

// ---------------------------------------------------------------- homes

// A home whose program finds a user's cache of 500 entities, past its first run.
void seedHome(const QString& home) {
  const QByteArray before = qgetenv("HOME");
  qputenv("HOME", home.toUtf8());
  bench::seedCachedHome(kEntities);
  qputenv("HOME", before);
}

// ---------------------------------------------------------------- the local cloud

// The document database and auth emulators with the server configuration a first run waits
// for, started once for the whole run.
struct LocalCloud {
  testing::AuthEmulator auth;
  testing::FirestoreEmulator firestore;
  bool ready = false;

  LocalCloud() {
    auth.start();
    firestore.start();
    QTemporaryDir state;
    QProcess seed;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("MERIDALE_FIRESTORE_EMULATOR_PORT", QString::number(firestore.port()));
    seed.setProcessEnvironment(environment);
    seed.setProcessChannelMode(QProcess::MergedChannels);
    seed.start(testing::sourceDir() + QStringLiteral("/tools/cloud/emulators"),
               {QStringLiteral("seed"), state.path()});
    ready = seed.waitForFinished(60000) && seed.exitCode() == 0;
    if (!ready) std::fputs(seed.readAll().constData(), stderr);
  }
  ~LocalCloud() {
    firestore.stop();
    auth.stop();
  }
};

LocalCloud& cloud() {
  static LocalCloud* shared = new LocalCloud();
  return *shared;
}

// ---------------------------------------------------------------- one idle run

struct Program {
  QString path;
  std::optional<QString> module;  // an application module in place of the real one
  bool firstRun = false;
  // Against the local cloud; otherwise its endpoints are a loopback port nobody listens on.
  bool online = true;
};

int idleSeconds() {
  const int given = qEnvironmentVariableIntValue("MERIDALE_IDLE_SECONDS");
  return given > 0 ? given : 60;
}

// Starts the program in a new HOME, waits for its first frame, 5 s more for the resident
// memory, then leaves it untouched and reports what it cost meanwhile.
void runIdle(benchmark::State& state, const char* name, const Program& program) {
  LocalCloud& local = cloud();
  if (!local.ready) {
    state.SkipWithError("the local cloud did not start");
    return;
  }
  QTemporaryDir home;
  if (!program.firstRun) seedHome(home.path());
  QTemporaryDir folder;
  QString executable = program.path;
  if (program.module) {
    // The host loads data/app.so beside itself.
    executable = folder.filePath("meridale");
    QFile::copy(program.path, executable);
    QDir(folder.path()).mkdir("data");
    QFile::copy(*program.module, folder.filePath("data/app.so"));
  }
  double firstFrameMs = 0;
  double rss = 0;
  double cpuMs = 0;
  double wakeups = 0;
  double mainWakeups = 0;
  std::map<std::string, long long> byName;
  for (auto _ : state) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.remove("XDG_DATA_HOME");
    environment.remove("XDG_CONFIG_HOME");
    environment.insert("MERIDALE_STARTUP_TRACE", "1");
    const QString closed = QStringLiteral("127.0.0.1:1");
    environment.insert("MERIDALE_AUTH_EMULATOR_HOST",
                       program.online ? QString::fromStdString(local.auth.host()) : closed);
    environment.insert("MERIDALE_FIRESTORE_EMULATOR_HOST",
                       program.online ? QString::fromStdString(local.firestore.host()) : closed);
    environment.insert("MERIDALE_STORAGE_EMULATOR_HOST", closed);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(executable, {});
    QByteArray out;
    while (!out.contains("startup: first frame") && process.waitForReadyRead(30000)) {
      out += process.readAll();
    }
    firstFrameMs = timer.nsecsElapsed() / 1e6;
    if (!out.contains("startup: first frame")) {
      state.SkipWithError("the program never drew its first frame");
      std::fputs(out.constData(), stderr);
      return;
    }
    const qint64 pid = process.processId();
    // Output keeps being read so the program never blocks on a full pipe.
    const auto waitReading = [&](int ms) {
      QElapsedTimer waited;
      waited.start();
      while (waited.elapsed() < ms) {
        process.waitForReadyRead(std::max<int>(1, ms - static_cast<int>(waited.elapsed())));
        process.readAll();
      }
    };
    waitReading(5000);
    rss = residentMiB(pid);
    const auto before = threadsOf(pid);
    const long long ticksBefore = processTicks(pid);
    waitReading(idleSeconds() * 1000);
    const auto after = threadsOf(pid);
    const long long ticksAfter = processTicks(pid);
    cpuMs = (ticksAfter - ticksBefore) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    wakeups = 0;
    byName.clear();
    for (const auto& [id, figures] : after) {
      const auto was = before.find(id);
      const long long woke = figures.wakeups - (was != before.end() ? was->second.wakeups : 0);
      wakeups += static_cast<double>(woke);
      byName[figures.name] += woke;
      if (id == std::to_string(pid)) mainWakeups = static_cast<double>(woke);
    }
    state.SetIterationTime(firstFrameMs / 1000);
    process.terminate();
    if (!process.waitForFinished(10000)) process.kill();
  }
  state.counters["first_frame_ms"] = firstFrameMs;
  state.counters["rss_after_5s_MiB"] = rss;
  state.counters["idle_cpu_ms"] = cpuMs;
  state.counters["idle_wakeups"] = wakeups;
  state.counters["main_thread_wakeups"] = mainWakeups;
  state.counters["idle_s"] = idleSeconds();
  // Who woke, for finding what to stop.
  std::vector<std::pair<long long, std::string>> wakers;
  for (const auto& [name, count] : byName) {
    if (count > 0) wakers.emplace_back(count, name);
  }
  std::sort(wakers.rbegin(), wakers.rend());
  std::string line = std::string(name) + " wake-ups by thread:";
  for (const auto& [count, name] : wakers) line += " " + name + "=" + std::to_string(count);
  std::fprintf(stderr, "%s\n", line.c_str());
}

// The three runs of each build of the program, in turn: a build is its executable, with its
// module in data/app.so beside it, and a label for its runs' names.
void registerRuns(const std::vector<std::pair<std::string, QString>>& builds) {
  const auto add = [&](const char* name, const char* page, auto what) {
    for (const auto& [label, program] : builds) {
      const Program run = what(program);
      benchmark::RegisterBenchmark(
          (std::string(name) + label).c_str(),
          [page, run](benchmark::State& state) { runIdle(state, page, run); })
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1);
    }
  };
  add("BM_IdleEmptyQuickWindow", "empty Qt Quick window", [](const QString& program) {
    return Program{program, QStringLiteral(MERIDALE_IDLE_WINDOW_MODULE)};
  });
  // The cache of a user signed in before; the cloud is out of reach, as the program keeps
  // showing the cache when its session cannot be checked.
  add("BM_IdleHome500Entities", "home, 500 entities", [](const QString& program) {
    return Program{program, std::nullopt, false, false};
  });
  add("BM_IdleWelcomePage", "welcome page", [](const QString& program) {
    return Program{program, std::nullopt, true};
  });
}

}  // namespace
}  // namespace meridale

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Meridale"));
  std::vector<std::pair<std::string, QString>> builds{{"", QStringLiteral(MERIDALE_PROGRAM)}};
  // MERIDALE_IDLE_OTHER_PROGRAM=FILE: another build's program (its data/app.so beside it), run
  // after each of this build's runs, for figures of both from one run.
  if (const QString other = qEnvironmentVariable("MERIDALE_IDLE_OTHER_PROGRAM"); !other.isEmpty()) {
    builds.emplace_back("/other", other);
  }
  meridale::registerRuns(builds);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
