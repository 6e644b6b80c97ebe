#include <bench_support/bench_main.h>
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRect>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <qcoro6/qcoro/qcorotask.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <box_store/box_store.h>
#include <core/model/account.h>
#include <core/model/entity.h>
#include <firebase/firebase_auth.h>
#include <firebase/session_store.h>
#include <firebase_testing/emulators.h>
#include <firebase_testing/rest_values.h>
#include <records/json.h>
#include <tazel_logger/tazel_logger.h>
#include "cached_home.h"

namespace meridale {
namespace {

constexpr int kEntities = 500;
constexpr const char* kEmail = "idle@example.com";
constexpr const char* kPassword = "idle-bench-12";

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

// The TCP connections `pid` holds open to a loopback `port`: its sockets matched with the
// kernel's table of established connections.
int connectionsTo(qint64 pid, quint16 port) {
  QSet<QByteArray> sockets;
  const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
  for (const QString& fd : QDir(fds).entryList(QDir::System | QDir::NoDotAndDotDot)) {
    char target[64];
    const ssize_t size =
        ::readlink((fds + "/" + fd).toLocal8Bit().constData(), target, sizeof target);
    const QByteArray name(target, size > 0 ? static_cast<int>(size) : 0);
    if (name.startsWith("socket:[")) sockets.insert(name.mid(8, name.size() - 9));
  }
  int count = 0;
  const QByteArray remote = ":" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
  for (const char* table : {"tcp", "tcp6"}) {
    QFile file(QStringLiteral("/proc/%1/net/%2").arg(pid).arg(QLatin1String(table)));
    if (!file.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : file.readAll().split('\n')) {
      const QList<QByteArray> columns = line.simplified().split(' ');
      // sl local remote state ... uid timeout inode
      if (columns.size() < 10 || columns[3] != "01") continue;
      if (columns[2].endsWith(remote) && sockets.contains(columns[9])) ++count;
    }
  }
  return count;
}

// ---------------------------------------------------------------- the local cloud

// Why a step of the set-up failed, for the runs that need it; empty when it did not.
using Failure = std::string;

// The desktop's keyring, with a login keyring kept as plain text and made the default one, so
// that keeping the session asks nobody for a password. Needs the private session bus of the
// desktop harness.
class Keyring {
 public:
  Failure start() {
    if (!QDBusConnection::sessionBus().isConnected())
      return "no session bus (run the benchmark under host/harness/desktop_session)";
    if (registered())
      return "another keyring already serves the session bus; this run would not own its data";
    const QString keyrings = home_.filePath(QStringLiteral(".local/share/keyrings"));
    QDir().mkpath(keyrings);
    QFile login(keyrings + QStringLiteral("/login.keyring"));
    QFile alias(keyrings + QStringLiteral("/default"));
    if (!login.open(QIODevice::WriteOnly) || !alias.open(QIODevice::WriteOnly))
      return "could not write the keyring's files in " + keyrings.toStdString();
    login.write(
        "[keyring]\ndisplay-name=login\nctime=0\nmtime=0\nlock-on-idle=false\nlock-after=false\n");
    alias.write("login");
    login.close();
    alias.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home_.path());
    environment.remove("XDG_DATA_HOME");
    daemon_.setProcessEnvironment(environment);
    daemon_.setProcessChannelMode(QProcess::MergedChannels);
    daemon_.start(QStringLiteral("gnome-keyring-daemon"),
                  {QStringLiteral("--foreground"), QStringLiteral("--components=secrets")});
    if (!daemon_.waitForStarted())
      return "gnome-keyring-daemon did not start: " + daemon_.errorString().toStdString();
    daemon_.closeWriteChannel();
    QElapsedTimer waited;
    waited.start();
    while (!registered() && waited.elapsed() < 20000) {
      if (daemon_.waitForFinished(100)) {
        return "gnome-keyring-daemon ended: " + daemon_.readAll().toStdString();
      }
    }
    if (!registered()) return "gnome-keyring-daemon never took the secret service's name";
    return {};
  }
  ~Keyring() {
    if (daemon_.state() == QProcess::NotRunning) return;
    daemon_.kill();
    daemon_.waitForFinished();
  }

 private:
  static bool registered() {
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QStringLiteral("org.freedesktop.secrets"));
  }

  QTemporaryDir home_;
  QProcess daemon_;
};

// The document database (with the repository's rules) and auth emulators with the server
// configuration a first run waits for, and the keyring, started once for the whole run (the
// keyring first, so that no program's look for its session starts another). The signed-in user
// and its documents come the first time a run asks for them.
struct LocalCloud {
  testing::AuthEmulator auth;
  testing::FirestoreEmulator firestore;
  Failure failure;  // why the emulators did not start

  LocalCloud() {
    keyringFailure_ = keyring_.start();
    try {
      auth.start();
      firestore.start(testing::sourceDir() + QStringLiteral("/firestore.rules"));
    } catch (const std::exception& error) {
      failure = std::string("the local emulators did not start: ") + error.what();
      return;
    }
    QTemporaryDir state;
    QProcess seed;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("MERIDALE_FIRESTORE_EMULATOR_PORT", QString::number(firestore.port()));
    seed.setProcessEnvironment(environment);
    seed.setProcessChannelMode(QProcess::MergedChannels);
    seed.start(testing::sourceDir() + QStringLiteral("/tools/cloud/emulators"),
               {QStringLiteral("seed"), state.path()});
    if (!seed.waitForFinished(60000) || seed.exitCode() != 0) {
      failure = "the server configuration could not be written: " + seed.readAll().toStdString();
    }
  }
  ~LocalCloud() {
    firestore.stop();
    auth.stop();
  }

  // The user's uid once it is made with its account, own card and entities in the cloud and a
  // keyring runs for its session; the failure otherwise.
  std::pair<std::string, Failure> signedInUser() {
    if (!userFailure_.empty() || !uid_.empty()) return {uid_, userFailure_};
    userFailure_ = keyringFailure_.empty() ? makeUser() : keyringFailure_;
    if (!userFailure_.empty()) uid_.clear();
    return {uid_, userFailure_};
  }

  // Takes the session out of the keyring, for a run that must find none.
  void forgetSession() {
    if (!keyringFailure_.empty()) return;
    KeychainSessionStore store("Meridale", "auth_session");
    QCoro::waitFor(store.remove());
  }

  // Renames one of the user's entities in the cloud, as another device would.
  Failure rename(const std::string& entityId, const std::string& name) {
    const Json body{{"fields", {{"name", {{"stringValue", name}}}}}};
    const auto answer = testing::httpRequest(
        "PATCH",
        documentsUrl(QStringLiteral("/entities/%1?updateMask.fieldPaths=name")
                         .arg(QString::fromStdString(entityId))),
        QByteArray::fromStdString(body.dump()),
        {{"Content-Type", "application/json"}, {"Authorization", "Bearer owner"}});
    if (answer.status != 200)
      return "the document emulator did not take a change: " + answer.body.toStdString();
    return {};
  }

  // Signs the user in against the auth emulator the way the program does, which keeps the
  // session in the keyring where the program's next start finds it.
  Failure keepSession() {
    FirebaseAuth client(testing::emulatorOptions(&auth),
                        std::make_shared<KeychainSessionStore>("Meridale", "auth_session"));
    try {
      const auto signedIn = QCoro::waitFor(client.signInWithEmailAndPassword(kEmail, kPassword));
      if (signedIn.user.uid != uid_) return "the sign-in gave another user";
    } catch (const std::exception& error) {
      return std::string("the sign-in against the auth emulator failed: ") + error.what();
    }
    // Read back through a store of its own: a keyring that failed leaves it in memory only.
    KeychainSessionStore check("Meridale", "auth_session");
    const auto kept = QCoro::waitFor(check.read());
    if (!kept || check.inMemoryOnly()) return "the keyring did not keep the session";
    return {};
  }

 private:
  QUrl documentsUrl(const QString& path) const {
    return firestore.url(QStringLiteral("/v1/projects/%1/databases/(default)/documents%2")
                             .arg(testing::kEmulatorProjectId, path));
  }

  Failure makeUser() {
    const Json signUp{{"email", kEmail}, {"password", kPassword}, {"returnSecureToken", true}};
    const auto made = testing::httpRequest(
        "POST",
        auth.url(QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:signUp?key=demo-key")),
        QByteArray::fromStdString(signUp.dump()), {{"Content-Type", "application/json"}});
    const Json answer = Json::parse(made.body.toStdString(), nullptr, false);
    if (made.status != 200 || !answer.is_object() || answer.value("localId", "").empty())
      return "the auth emulator made no user: " + made.body.toStdString();
    uid_ = answer.value("localId", "");
    const Json verify{{"localId", uid_}, {"emailVerified", true}};
    const auto verified = testing::httpRequest(
        "POST",
        auth.url(QStringLiteral("/identitytoolkit.googleapis.com/v1/projects/%1/accounts:update")
                     .arg(testing::kEmulatorProjectId)),
        QByteArray::fromStdString(verify.dump()),
        {{"Content-Type", "application/json"}, {"Authorization", "Bearer owner"}});
    if (verified.status != 200) return "the auth emulator did not verify the user's address";

    // Its account, own card and entities, as the program's cache holds them too; written as
    // the database's owner in batches.
    const std::vector<Entity> entities = bench::cachedEntities(kEntities, uid_);
    std::vector<std::pair<QString, Json>> documents{
        {QStringLiteral("accounts/%1").arg(QString::fromStdString(uid_)),
         bench::cachedAccount(entities, uid_, kEmail).toJson()},
        {QStringLiteral("entities/%1").arg(QString::fromStdString(uid_)),
         bench::ownCard(uid_).toJson()}};
    for (const auto& entity : entities) {
      documents.emplace_back(QStringLiteral("entities/%1").arg(QString::fromStdString(entity.id())),
                             entity.toJson());
    }
    const QString root = QStringLiteral("projects/%1/databases/(default)/documents/")
                             .arg(testing::kEmulatorProjectId);
    for (size_t first = 0; first < documents.size(); first += 100) {
      Json writes = Json::array();
      for (size_t i = first; i < std::min(documents.size(), first + 100); ++i) {
        writes.push_back(
            {{"update",
              {{"name", (root + documents[i].first).toStdString()},
               {"fields", testing::toRestValue(documents[i].second)["mapValue"]["fields"]}}}});
      }
      const auto committed = testing::httpRequest(
          "POST", documentsUrl(QStringLiteral(":commit")),
          QByteArray::fromStdString(Json{{"writes", writes}}.dump()),
          {{"Content-Type", "application/json"}, {"Authorization", "Bearer owner"}});
      if (committed.status != 200)
        return "the document emulator did not take the user's documents: " +
               committed.body.toStdString();
    }
    return {};
  }

  Keyring keyring_;
  Failure keyringFailure_;
  std::string uid_;
  Failure userFailure_;
};

std::unique_ptr<LocalCloud>& sharedCloud() {
  static std::unique_ptr<LocalCloud> shared;
  return shared;
}

LocalCloud& cloud() {
  if (!sharedCloud()) sharedCloud() = std::make_unique<LocalCloud>();
  return *sharedCloud();
}

// ---------------------------------------------------------------- one idle run

enum class Page {
  emptyWindow,   // an empty Qt Quick window in the program's host
  cachedHome,    // home from a cache of 500 entities, the cloud out of reach
  signedInHome,  // home of a user signed in against the emulators, 500 entities there too
  welcomePage,   // the welcome page of a first run against the emulators
  grpcAlone,     // not the program: gRPC alone holding one listen stream open, for reference
  // Home from the cache, the cloud out of reach, out of sight:
  minimisedHome,  // minimised by the window manager, as its task list or title bar does
  closedToTray,   // in the tray mode, shown by a click on the tray icon and closed by another
  startedInTray,  // in the tray mode, started and never shown
};

bool cachedOutOfSight(Page page) {
  return page == Page::minimisedHome || page == Page::closedToTray || page == Page::startedInTray;
}

struct Program {
  QString path;
  Page page;
};

int idleSeconds() {
  const int given = qEnvironmentVariableIntValue("MERIDALE_IDLE_SECONDS");
  return given > 0 ? given : 60;
}

// One row of the closing table.
struct Row {
  std::string name;
  std::string build;
  std::string error;  // why the run has no figures
  double firstFrameMs = 0;
  double rss = 0;
  double cpuMs = 0;
  long long wakeups = 0;
  long long mainWakeups = 0;
  int cloudConnections = -1;                              // to the document emulator; -1: not asked
  std::vector<std::pair<long long, std::string>> wakers;  // most first
};

std::vector<Row>& rows() {
  static std::vector<Row> all;
  return all;
}

// Whether `marker` comes to be written in a file under `folder` within 20 s, the program's output
// read meanwhile.
bool reaches(const QString& folder, const QByteArray& marker, QProcess& process, QByteArray& out) {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 20000 && process.state() == QProcess::Running) {
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
      QFile file(files.next());
      if (file.open(QIODevice::ReadOnly) && file.readAll().contains(marker)) return true;
    }
    process.waitForReadyRead(500);
    out += process.readAll();
  }
  return false;
}

// Where a program that has not drawn stands: its last start-up step, and what its main thread
// waits on ("D", asleep on the disk, is a machine short of memory).
std::string whereStuck(qint64 pid, const QByteArray& out) {
  const int last = out.lastIndexOf("startup: ");
  const QByteArray step = last < 0 ? QByteArray("no start-up step traced")
                                   : "last step: " + out.mid(last + 9).split('\n').front();
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  QFile wchan(QStringLiteral("/proc/%1/wchan").arg(pid));
  QByteArray state = "?";
  if (stat.open(QIODevice::ReadOnly)) {
    const QByteArray line = stat.readAll();
    state = line.mid(line.lastIndexOf(')') + 2, 1);
  }
  const QByteArray waits = wchan.open(QIODevice::ReadOnly) ? wchan.readAll() : QByteArray("?");
  return (step + ", main thread in state " + state + " waiting in " + waits).toStdString();
}

// The program's output, kept for a failure's report.
QByteArray tail(const QByteArray& out) {
  return out.size() > 4000 ? out.right(4000) : out;
}

// ---------------------------------------------------------------- the desktop, as a user meets it

QString runTool(const QString& program, const QStringList& arguments) {
  QProcess tool;
  tool.start(program, arguments);
  if (!tool.waitForFinished(10000)) {
    tool.kill();
    tool.waitForFinished();
  }
  return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

// The program's windows that are mapped, by their X id: its class is the program's name (only
// one program runs in the benchmark's desktop session at a time).
QStringList visibleWindows() {
  return runTool(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--class", "^meridale$"})
      .split('\n', Qt::SkipEmptyParts);
}

QRect geometryOf(const QString& window) {
  // "WINDOW=...\nX=10\nY=10\nWIDTH=360\nHEIGHT=700\n..."
  QMap<QString, int> values;
  for (const QString& line :
       runTool("xdotool", {"getwindowgeometry", "--shell", window}).split('\n', Qt::SkipEmptyParts))
    values[line.section('=', 0, 0)] = line.section('=', 1).toInt();
  return {values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]};
}

// The program's window on screen (not its tray icon), if any.
std::optional<QString> shownWindow() {
  for (const QString& window : visibleWindows()) {
    const QRect box = geometryOf(window);
    if (box.width() > 100 && box.height() > 100) return window;
  }
  return std::nullopt;
}

// A left click on the program's icon in the desktop's tray, through the X server.
Failure clickTrayIcon() {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 20000) {
    for (const QString& window : visibleWindows()) {
      const QRect icon = geometryOf(window);
      if (icon.isEmpty() || icon.width() > 64 || icon.height() > 64) continue;
      runTool("xdotool", {"mousemove", QString::number(icon.center().x()),
                          QString::number(icon.center().y()), "sleep", "0.2", "click", "1"});
      return {};
    }
    QThread::msleep(200);
  }
  return "the program's icon never showed in the tray";
}

// Minimised through the window manager, as its task list does.
Failure minimise() {
  const std::optional<QString> window = shownWindow();
  if (!window) return "the program's window was not on screen to be minimised";
  runTool("xdotool", {"windowminimize", *window});
  return {};
}

bool waitUntilOutOfSight() {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 10000) {
    if (!shownWindow()) return true;
    QThread::msleep(200);
  }
  return false;
}

// Starts the program in a new HOME, waits for its first frame, 5 s more for the resident
// memory, then leaves it untouched and reports what it cost meanwhile.
void runIdle(benchmark::State& state, Row& row, const Program& program) {
  const auto fail = [&](const std::string& why, const QByteArray& out = {}) {
    // One line, for the table.
    row.error = QString::fromStdString(why).simplified().replace('|', '/').toStdString();
    if (!out.isEmpty())
      std::fprintf(stderr, "%s: the program said:\n%s\n", row.name.c_str(), tail(out).constData());
    state.SkipWithError(row.error.c_str());
  };
  if (!QFileInfo(program.path).isExecutable())
    return fail("no program at " + program.path.toStdString());
  LocalCloud& local = cloud();
  if (!local.failure.empty()) return fail(local.failure);
  QTemporaryDir home;
  const QByteArray userHome = qgetenv("HOME");
  qputenv("HOME", home.path().toUtf8());
  if (program.page == Page::cachedHome || cachedOutOfSight(program.page))
    bench::seedCachedHome(kEntities);
  if (program.page == Page::closedToTray || program.page == Page::startedInTray) {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    BoxStore::open(data + QStringLiteral("/boxes.sqlite"))
        ->openBox("settings")
        .put("show_in_system_tray", true);
  }
  if (program.page == Page::signedInHome) {
    const auto [uid, failure] = local.signedInUser();
    if (failure.empty()) bench::seedCachedHome(kEntities, uid, kEmail);
    if (!failure.empty()) {
      qputenv("HOME", userHome);
      return fail(failure);
    }
  }
  qputenv("HOME", userHome);
  if (program.page == Page::signedInHome) {
    // The cloud as the cache holds it: an earlier run's check renamed one entity.
    Failure failure = local.rename("e100000", *bench::cachedEntity(0, "Person").name());
    if (failure.empty()) failure = local.keepSession();
    if (!failure.empty()) return fail(failure);
  } else {
    local.forgetSession();
  }
  QTemporaryDir folder;
  QString executable = program.path;
  if (program.page == Page::grpcAlone) executable = QStringLiteral(MERIDALE_IDLE_GRPC_LISTENER);
  if (program.page == Page::emptyWindow) {
    // The host loads data/app.so beside itself.
    executable = folder.filePath("meridale");
    QDir(folder.path()).mkdir("data");
    if (!QFile::copy(program.path, executable) ||
        !QFile::copy(QStringLiteral(MERIDALE_IDLE_WINDOW_MODULE), folder.filePath("data/app.so")))
      return fail("could not put the host and the empty window's module in " +
                  folder.path().toStdString());
  }
  for (auto _ : state) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.remove("XDG_DATA_HOME");
    environment.remove("XDG_CONFIG_HOME");
    environment.remove("XDG_CACHE_HOME");
    environment.insert("MERIDALE_STARTUP_TRACE", "1");
    const QString closed = QStringLiteral("127.0.0.1:1");
    const bool online = program.page != Page::cachedHome && !cachedOutOfSight(program.page);
    environment.insert("MERIDALE_AUTH_EMULATOR_HOST",
                       online ? QString::fromStdString(local.auth.host()) : closed);
    environment.insert("MERIDALE_FIRESTORE_EMULATOR_HOST",
                       online ? QString::fromStdString(local.firestore.host()) : closed);
    environment.insert("MERIDALE_STORAGE_EMULATOR_HOST", closed);
    environment.insert("MERIDALE_IDLE_PROJECT", QString::fromLatin1(testing::kEmulatorProjectId));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(executable, {});
    if (!process.waitForStarted(30000))
      return fail("the program did not start: " + process.errorString().toStdString());
    QByteArray out;
    // Generous: on a machine short of memory, reading the module alone can take long.
    const auto waitFor = [&](const QByteArray& marker) {
      while (!out.contains(marker) && timer.elapsed() < 120000 &&
             process.state() == QProcess::Running) {
        process.waitForReadyRead(1000);
        out += process.readAll();
      }
      return out.contains(marker);
    };
    const auto stuck = [&](const std::string& what) {
      const std::string how = process.state() == QProcess::Running
                                  ? "within 120 s (" + whereStuck(process.processId(), out) + ")"
                                  : "and ended with " + std::to_string(process.exitCode());
      if (process.state() == QProcess::Running) process.kill();
      process.waitForFinished(10000);
      fail("the program never " + what + " " + how, out + process.readAll());
    };
    const bool inTray = program.page == Page::closedToTray || program.page == Page::startedInTray;
    // A start in the tray shows no window: it has started once its first page is made.
    if (inTray && !waitFor("startup: route")) return stuck("made its first page");
    // Shown as the user shows it, by a click on the tray icon.
    if (program.page == Page::closedToTray) {
      const Failure failure = clickTrayIcon();
      if (!failure.empty()) {
        process.kill();
        process.waitForFinished(10000);
        return fail(failure, out);
      }
    }
    if (program.page != Page::startedInTray && !waitFor("startup: first frame"))
      return stuck("drew its first frame");
    row.firstFrameMs = timer.nsecsElapsed() / 1e6;
    const qint64 pid = process.processId();
    // Every thread as last seen: a thread that ends meanwhile (a pooled thread left idle for
    // 30 s does) keeps the wake-ups it had at the last look, at most half a second old.
    std::map<std::string, ThreadFigures> after;
    QElapsedTimer sinceLook;
    const auto look = [&] {
      for (auto& [id, figures] : threadsOf(pid)) after[id] = std::move(figures);
      sinceLook.start();
    };
    // Output keeps being read so the program never blocks on a full pipe.
    const auto waitReading = [&](int ms, bool looking) {
      QElapsedTimer waited;
      waited.start();
      while (waited.elapsed() < ms && process.state() == QProcess::Running) {
        const int left = ms - static_cast<int>(waited.elapsed());
        process.waitForReadyRead(std::max(1, looking ? std::min(500, left) : left));
        out += process.readAll();
        if (looking && sinceLook.elapsed() >= 500) look();
      }
    };
    waitReading(5000, false);
    row.rss = residentMiB(pid);
    if (program.page == Page::minimisedHome || program.page == Page::closedToTray) {
      const Failure failure = program.page == Page::minimisedHome ? minimise() : clickTrayIcon();
      if (failure.empty() && !waitUntilOutOfSight()) {
        process.kill();
        process.waitForFinished(10000);
        return fail("the window stayed on screen", out);
      }
      if (!failure.empty()) {
        process.kill();
        process.waitForFinished(10000);
        return fail(failure, out);
      }
      // What going out of sight itself costs is not the rest measured.
      waitReading(2000, false);
    }
    const auto before = threadsOf(pid);
    const long long ticksBefore = processTicks(pid);
    sinceLook.start();
    waitReading(idleSeconds() * 1000, true);
    look();
    const long long ticksAfter = processTicks(pid);
    if (program.page == Page::signedInHome)
      row.cloudConnections = connectionsTo(pid, local.firestore.port());
    if (process.state() != QProcess::Running) {
      return fail("the program ended while left alone, with " + std::to_string(process.exitCode()),
                  out);
    }
    // A signed-in home that lost its session, or never listened, is not the case measured: a
    // change made in the cloud once the figures are taken must reach the program's stores.
    if (program.page == Page::signedInHome) {
      const std::string marker =
          "renamed while idle " + std::to_string(QDateTime::currentMSecsSinceEpoch());
      Failure failure = local.rename("e100000", marker);
      if (failure.empty() && !reaches(home.path(), QByteArray::fromStdString(marker), process, out))
        failure = "a change in the cloud never reached the program: it was not listening (" +
                  std::to_string(row.cloudConnections) + " connections to the document emulator)";
      if (!failure.empty()) {
        process.kill();
        process.waitForFinished(10000);
        return fail(failure, out);
      }
    }
    row.cpuMs = (ticksAfter - ticksBefore) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    std::map<std::string, long long> byName;
    for (const auto& [id, figures] : after) {
      const auto was = before.find(id);
      const long long woke = figures.wakeups - (was != before.end() ? was->second.wakeups : 0);
      row.wakeups += woke;
      byName[figures.name] += woke;
      if (id == std::to_string(pid)) row.mainWakeups = woke;
    }
    for (const auto& [name, count] : byName) {
      if (count > 0) row.wakers.emplace_back(count, name);
    }
    std::sort(row.wakers.rbegin(), row.wakers.rend());
    state.SetIterationTime(row.firstFrameMs / 1000);
    process.terminate();
    if (!process.waitForFinished(10000)) process.kill();
  }
  state.counters["first_frame_ms"] = row.firstFrameMs;
  state.counters["rss_after_5s_MiB"] = row.rss;
  state.counters["idle_cpu_ms"] = row.cpuMs;
  state.counters["idle_wakeups"] = static_cast<double>(row.wakeups);
  state.counters["main_thread_wakeups"] = static_cast<double>(row.mainWakeups);
  // Who woke, for finding what to stop.
  std::string line = row.name + row.build + " wake-ups by thread:";
  for (const auto& [count, name] : row.wakers) line += " " + name + "=" + std::to_string(count);
  std::fprintf(stderr, "%s\n", line.c_str());
}

// The runs of each build of the program, in turn: a build is its executable, with its module in
// data/app.so beside it, and a label for its runs' names.
void registerRuns(const std::vector<std::pair<std::string, QString>>& builds) {
  static const std::pair<const char*, Page> cases[] = {
      {"BM_IdleEmptyQuickWindow", Page::emptyWindow},
      {"BM_IdleHome500Entities", Page::cachedHome},
      {"BM_IdleHome500EntitiesSignedIn", Page::signedInHome},
      {"BM_IdleWelcomePage", Page::welcomePage},
      {"BM_IdleGrpcListenStream", Page::grpcAlone},
      {"BM_IdleHomeMinimised", Page::minimisedHome},
      {"BM_IdleHomeClosedToTray", Page::closedToTray},
      {"BM_IdleHomeStartedInTray", Page::startedInTray},
  };
  rows().reserve(std::size(cases) * builds.size());
  for (const auto& [name, page] : cases) {
    for (const auto& [label, path] : builds) {
      // The reference is the same whichever build is measured.
      if (page == Page::grpcAlone && !label.empty()) continue;
      Row& row = rows().emplace_back();
      row.name = name;
      row.build = label;
      const Program run{path, page};
      benchmark::RegisterBenchmark(
          (row.name + row.build).c_str(),
          [&row, run](benchmark::State& state) { runIdle(state, row, run); })
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1);
    }
  }
}

const char* pageName(const std::string& benchmark) {
  if (benchmark == "BM_IdleEmptyQuickWindow") return "Empty Qt Quick window";
  if (benchmark == "BM_IdleHome500Entities") return "Home, 500 cached entities, cloud out of reach";
  if (benchmark == "BM_IdleHome500EntitiesSignedIn")
    return "Home, 500 entities, signed in against the emulators";
  if (benchmark == "BM_IdleGrpcListenStream")
    return "Not the program: gRPC alone, one listen stream open on the emulator";
  if (benchmark == "BM_IdleHomeMinimised") return "Home as above, minimised";
  if (benchmark == "BM_IdleHomeClosedToTray")
    return "Home as above in the tray mode, shown from the tray icon and closed to it again";
  if (benchmark == "BM_IdleHomeStartedInTray")
    return "Home as above in the tray mode, started and never shown (first frame: its first page "
           "made)";
  return "Welcome page, first run";
}

std::string number(double value) {
  const std::string digits = std::to_string(static_cast<long long>(value + 0.5));
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// The runs' figures as one table (Markdown), the errors named; false when any run failed.
bool printTable(const std::vector<std::pair<std::string, QString>>& builds) {
  const int seconds = idleSeconds();
  std::printf("\nIdle %d s, each program untouched after its first frame and 5 s more:\n\n",
              seconds);
  std::printf(
      "| program | build | first frame | memory 5 s after | idle CPU | wake-ups | main thread | "
      "most wake-ups by thread |\n|---|---|---|---|---|---|---|---|\n");
  bool ok = true;
  for (const Row& row : rows()) {
    const std::string build = row.build.empty() ? "this" : "other";
    std::string page = pageName(row.name);
    if (row.cloudConnections >= 0)
      page += " (" + std::to_string(row.cloudConnections) + " connection" +
              (row.cloudConnections == 1 ? "" : "s") + " to the document emulator)";
    if (!row.error.empty()) {
      ok = false;
      std::printf("| %s | %s | FAILED: %s | | | | | |\n", page.c_str(), build.c_str(),
                  row.error.c_str());
      continue;
    }
    std::string wakers;
    for (size_t i = 0; i < std::min<size_t>(4, row.wakers.size()); ++i) {
      wakers += (i ? ", " : "") + row.wakers[i].second + " " + number(row.wakers[i].first);
    }
    char cpu[64];
    std::snprintf(cpu, sizeof cpu, "%s ms (%.1f %%)", number(row.cpuMs).c_str(),
                  row.cpuMs / (10.0 * seconds));
    std::printf("| %s | %s | %s ms | %.0f MiB | %s | %s | %s | %s |\n", page.c_str(), build.c_str(),
                number(row.firstFrameMs).c_str(), row.rss, cpu,
                number(static_cast<double>(row.wakeups)).c_str(),
                number(static_cast<double>(row.mainWakeups)).c_str(), wakers.c_str());
  }
  std::printf("\n");
  for (const auto& [label, path] : builds)
    std::printf("%s: %s\n", label.empty() ? "this" : "other", qPrintable(path));
  std::fflush(stdout);
  return ok;
}

}  // namespace
}  // namespace meridale

int main(int argc, char** argv) {
  std::vector<std::pair<std::string, QString>> builds{{"", QStringLiteral(MERIDALE_PROGRAM)}};
  // The sign-in made here for the signed-in home would log to the table's output: quiet.
  return meridale::bench::runQuietBenchmarks(
      argc, argv,
      {.prepare =
           [&builds] {
             QCoreApplication::setApplicationName(QStringLiteral("Meridale"));
             // MERIDALE_IDLE_OTHER_PROGRAM=FILE: another build's program (its data/app.so beside
             // it), run after each of this build's runs, for figures of both from one run.
             if (const QString other = qEnvironmentVariable("MERIDALE_IDLE_OTHER_PROGRAM");
                 !other.isEmpty()) {
               builds.emplace_back("/other", other);
             }
             meridale::registerRuns(builds);
             return true;
           },
       .finish =
           [&builds](std::size_t ran) {
             // The emulators and the keyring stop with the run.
             meridale::sharedCloud().reset();
             // Only the runs the filter chose.
             auto& all = meridale::rows();
             all.erase(std::remove_if(all.begin(), all.end(),
                                      [](const meridale::Row& row) {
                                        return row.error.empty() && row.firstFrameMs == 0;
                                      }),
                       all.end());
             if (ran == 0) return 0;
             return meridale::printTable(builds) ? 0 : 1;
           }});
}
