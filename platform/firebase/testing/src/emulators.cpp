/*
 * Runs the Auth, Storage and Firestore emulators as child processes on loopback ports and talks to
 * them over blocking HTTP requests. A start() makes a private temporary folder, picks free ports,
 * launches the emulator through EmulatorProcess and polls until it answers; a failed attempt is
 * stopped and tried once more. The log file lives in that folder, so the emulators' stop() methods
 * end the process before they drop the folder. Waiting is done in local event loops, so a
 * QCoreApplication must exist before these calls.
 */
#include "firebase_testing/emulators.h"

#include <test_support/process_threads.h>

#include <records/json.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace meridale::testing {

// Compiled in by the build, so a test binary finds its tools only where the folder still exists at
// that path.
QString cloudToolsDir() {
  return QStringLiteral(MERIDALE_CLOUD_TOOLS_DIR);
}
QString sourceDir() {
  return QStringLiteral(MERIDALE_SOURCE_DIR);
}

// ---- EmulatorProcess ----

EmulatorProcess::EmulatorProcess(QString name) : name_(std::move(name)) {}

// Can block for about 30 seconds in the worst case: 15 for the polite stop, 5 after the kill and
// 10 for leftover children.
EmulatorProcess::~EmulatorProcess() {
  stop();
}

// Ends any process this object still runs, then launches `program` behind a shell and returns once
// that shell is up. This does not show that the emulator is ready, or even that `program` exists,
// because the shell looks it up by itself; awaitReady() finds out.
void EmulatorProcess::start(const QString& program, const QStringList& arguments,
                            const QProcessEnvironment& environment, const QString& workingDirectory,
                            const QString& logFile) {
  stop();
  logFile_ = logFile;
  process_ = std::make_unique<QProcess>();
  // The launchers are scripts that start the emulator as a child and wait for it, so a signal to
  // the launcher alone (the one sent when the test process dies) would leave the emulator
  // running. A shell in front of it passes that signal to the whole group.
  process_->setProgram(QStringLiteral("/bin/sh"));
  // The argument after the -c script becomes $0, so name_ labels the shell and "$@" is the program
  // with its arguments, not split again. The trap clears itself first because `kill 0` also hits
  // the shell, whose handler would otherwise run again. The program runs in the background under
  // `wait` because a shell puts off its trap while a foreground command runs, whereas a signal
  // interrupts `wait`.
  process_->setArguments(QStringList{QStringLiteral("-c"),
                                     QStringLiteral("trap 'trap - TERM; kill -TERM 0' TERM; "
                                                    "\"$@\" & wait $!"),
                                     name_, program} +
                         arguments);
  process_->setProcessEnvironment(environment);
  process_->setWorkingDirectory(workingDirectory);
  process_->setStandardInputFile(QProcess::nullDevice());
  process_->setProcessChannelMode(QProcess::MergedChannels);
  process_->setStandardOutputFile(logFile);
  // Runs in the child between fork and exec, so it may use async-signal-safe calls only. Linux
  // sends the death signal when the thread that started the child ends, not just the whole
  // process, so call start() from a thread that outlives the emulator.
  process_->setChildProcessModifier([] {
    // A group of its own, ended with the test process if that dies first.
    ::setsid();
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  });
  process_->start();
  if (!process_->waitForStarted(30000))
    throw std::runtime_error(name_.toStdString() + ": cannot start " + program.toStdString() +
                             ": " + process_->errorString().toStdString());
  // setsid() made the shell the leader of its group, so its process id is the group's id too;
  // stop() negates it to signal the whole group.
  group_ = process_->processId();
}

// Reports on the shell, which stays as long as the launcher it waits for. QProcess notices an exit
// in the event loop or in a waitFor call, so code that polls this must let events run in between.
bool EmulatorProcess::running() const {
  return process_ && process_->state() != QProcess::NotRunning;
}

// Asks the group to end with SIGTERM and kills it if the shell has not gone after 15 seconds. A
// second call finds process_ empty and does nothing.
void EmulatorProcess::stop() {
  if (!process_) return;
  // A group of 0 would make kill() signal the test's own group, and 1 would become -1, which means
  // every process the user may signal.
  if (group_ > 1) {
    ::kill(static_cast<pid_t>(-group_), SIGTERM);
    if (!process_->waitForFinished(15000)) ::kill(static_cast<pid_t>(-group_), SIGKILL);
    // Collects the shell after a SIGKILL; returns at once if it has already finished.
    process_->waitForFinished(5000);
    // Children of the launcher may still be shutting down.
    QDeadlineTimer deadline(10000);
    // Signal 0 delivers nothing and just tests whether the group still has members. With 50 ms
    // pauses that makes at most about 200 checks in 10 seconds, after which the rest are killed.
    while (::kill(static_cast<pid_t>(-group_), 0) == 0 && !deadline.hasExpired())
      QThread::msleep(50);
    if (::kill(static_cast<pid_t>(-group_), 0) == 0) ::kill(static_cast<pid_t>(-group_), SIGKILL);
  }
  process_.reset();
  group_ = 0;
}

// Reads the whole file anew at each call. Empty when the file can't be opened, as before the first
// start or once the temporary folder is gone.
QString EmulatorProcess::log() const {
  QFile file(logFile_);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// ---- helpers ----

std::vector<quint16> freeLoopbackPorts(int count) {
  // The servers stay open until the function returns, so one call can't get the same port twice.
  // They close on return, leaving a short gap before the emulator listens.
  std::vector<std::unique_ptr<QTcpServer>> servers;
  std::vector<quint16> ports;
  for (int i = 0; i < count; ++i) {
    auto server = std::make_unique<QTcpServer>();
    if (!server->listen(QHostAddress::LocalHost, 0))
      throw std::runtime_error("no free loopback port: " + server->errorString().toStdString());
    ports.push_back(server->serverPort());
    servers.push_back(std::move(server));
  }
  return ports;
}

// Blocks by spinning a local event loop, so other events and timers of this thread run meanwhile.
// Network failures don't throw: without an HTTP answer, as after a refused connection or a
// timeout, the status attribute is missing and status is 0.
HttpAnswer httpRequest(const QByteArray& verb, const QUrl& url, const QByteArray& body,
                       const QList<std::pair<QByteArray, QByteArray>>& headers,
                       std::chrono::milliseconds timeout) {
  QNetworkAccessManager network;
  QNetworkRequest request(url);
  request.setTransferTimeout(static_cast<int>(timeout.count()));
  if (!body.isEmpty())
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  // Set after the default content type, so a Content-Type among `headers` replaces it.
  for (const auto& [name, value] : headers) request.setRawHeader(name, value);
  // The manager is the reply's parent. Being declared later, the reply is destroyed first; the
  // other way round, the manager would delete it and the unique_ptr would delete it again.
  std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, verb, body));
  QEventLoop loop;
  QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // Entering the loop after finished() was emitted would wait forever.
  if (!reply->isFinished()) loop.exec();
  return HttpAnswer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                    reply->readAll()};
}

namespace {

// Polls `ready` until it holds, the process dies or the time is up.
void awaitReady(EmulatorProcess& process, const std::function<bool()>& ready) {
  QDeadlineTimer deadline(
      std::chrono::duration_cast<std::chrono::milliseconds>(kEmulatorStartTimeout));
  while (true) {
    // Tested before the other two conditions, so `ready` runs at least once and a late success
    // still counts. Failures carry the log in their message, because the folder that holds it is
    // replaced or removed later.
    if (ready()) return;
    if (!process.running())
      throw std::runtime_error(process.name().toStdString() + " exited during start:\n" +
                               process.log().toStdString());
    // Checked between calls of `ready`, so a call that itself blocks for 5 seconds can overrun the
    // limit by that much.
    if (deadline.hasExpired())
      throw std::runtime_error(process.name().toStdString() + " did not become ready:\n" +
                               process.log().toStdString());
    // A pause of 250 ms in an event loop rather than a sleep, which lets QProcess notice an exit
    // before the next running() check.
    QEventLoop loop;
    QTimer::singleShot(250, &loop, &QEventLoop::quit);
    loop.exec();
  }
}

// The folder is deleted with the returned object, so its owner must keep it for as long as the
// emulator runs.
std::unique_ptr<QTemporaryDir> privateDir() {
  auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/meridale-emulator-XXXXXX");
  if (!dir->isValid()) throw std::runtime_error("cannot create a temporary folder");
  return dir;
}

// firebase-tools keeps its locator files and blobs under the temporary folder; a private one
// keeps parallel test runs apart.
QProcessEnvironment nodeEnvironment(const QTemporaryDir& dir) {
  auto environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("TMPDIR"), dir.path());
  environment.insert(QStringLiteral("NO_UPDATE_NOTIFIER"), QStringLiteral("1"));
  return environment;
}

QString hostOf(quint16 port) {
  return QStringLiteral("127.0.0.1:%1").arg(port);
}

// Start attempts: a free port can be taken by someone else between choosing and listening.
constexpr int kStartAttempts = 2;

// `attempt` must start from scratch, choosing its folder and ports again, because the second run
// follows a stop of the first. With a limit of 2, the first exception is swallowed and the second
// one is rethrown. The cause isn't looked at, so a missing program is tried twice as well.
template <typename Attempt>
void startWithRetry(EmulatorProcess& process, Attempt&& attempt) {
  for (int i = 1;; ++i) {
    try {
      attempt();
      return;
    } catch (const std::exception&) {
      process.stop();
      if (i >= kStartAttempts) throw;
    }
  }
}

}  // namespace

// ---- AuthEmulator ----

AuthEmulator::AuthEmulator() : process_(QStringLiteral("auth emulator")) {}

void AuthEmulator::start() {
  startWithRetry(process_, [this] {
    // Replaces the folder of a failed attempt, whose process startWithRetry() has stopped by now.
    dir_ = privateDir();
    const auto ports = freeLoopbackPorts(3);
    port_ = ports[0];
    // The hub and the logging service listen too. Left out here, they would use their fixed
    // default ports and could clash with a parallel run.
    Json config = {{"emulators",
                    {{"auth", {{"host", "127.0.0.1"}, {"port", ports[0]}}},
                     {"hub", {{"host", "127.0.0.1"}, {"port", ports[1]}}},
                     {"logging", {{"host", "127.0.0.1"}, {"port", ports[2]}}},
                     {"ui", {{"enabled", false}}}}}};
    const QString configPath = dir_->filePath(QStringLiteral("firebase.json"));
    QFile file(configPath);
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write firebase.json");
    file.write(QByteArray::fromStdString(config.dump(2)));
    // Closing flushes the text to disk before the emulator is launched and reads it.
    file.close();
    process_.start(
        QStringLiteral("node"),
        {cloudToolsDir() + "/node_modules/firebase-tools/lib/bin/firebase.js",
         QStringLiteral("emulators:start"), QStringLiteral("--only"), QStringLiteral("auth"),
         QStringLiteral("--project"), QString::fromLatin1(kEmulatorProjectId),
         QStringLiteral("--config"), configPath},
        nodeEnvironment(*dir_), dir_->path(), dir_->filePath(QStringLiteral("log.txt")));
    // The body is checked as well as the status, since a 200 alone could come from another server
    // that got the port first.
    awaitReady(process_, [this] {
      const auto answer =
          httpRequest("GET", url(QStringLiteral("/")), {}, {}, std::chrono::seconds(5));
      return answer.status == 200 && answer.body.contains("authEmulator");
    });
  });
}

void AuthEmulator::stop() {
  process_.stop();
  dir_.reset();
}

// Has a meaning only after start(), which picks the port; another start() may change it.
std::string AuthEmulator::host() const {
  return hostOf(port_).toStdString();
}

QUrl AuthEmulator::url(const QString& path) const {
  return QUrl(QStringLiteral("http://") + hostOf(port_) + path);
}

// Clears the whole emulator project, so tests sharing this emulator lose their accounts too.
void AuthEmulator::resetAccounts() {
  const auto answer = httpRequest(
      "DELETE", url(QStringLiteral("/emulator/v1/projects/%1/accounts").arg(kEmulatorProjectId)));
  if (answer.status != 200) throw std::runtime_error("resetting accounts failed");
}

// Keeps the order of the emulator's answer, on which latestOobCode() relies. A missing list gives
// no codes and a missing member an empty string.
std::vector<OobCode> AuthEmulator::oobCodes() {
  const auto answer = httpRequest(
      "GET", url(QStringLiteral("/emulator/v1/projects/%1/oobCodes").arg(kEmulatorProjectId)));
  if (answer.status != 200) throw std::runtime_error("reading out-of-band codes failed");
  const Json json = Json::parse(answer.body.toStdString());
  std::vector<OobCode> codes;
  for (const auto& item : json.value("oobCodes", Json::array()))
    codes.push_back(
        OobCode{item.value("email", ""), item.value("requestType", ""), item.value("oobCode", "")});
  return codes;
}

// A later match overwrites an earlier one, so with two resets for one address the second code is
// returned. This counts on the emulator listing the oldest first.
std::optional<OobCode> AuthEmulator::latestOobCode(const std::string& email,
                                                   const std::string& requestType) {
  std::optional<OobCode> latest;
  for (auto& code : oobCodes())
    if (code.email == email && code.requestType == requestType) latest = std::move(code);
  return latest;
}

// Stands in for the user opening the link in the e-mail: the code is redeemed straight at the
// emulator, without the client under test knowing.
void AuthEmulator::applyOobCode(const std::string& code) {
  const Json body = {{"oobCode", code}};
  const auto answer = httpRequest(
      "POST", url(QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:update?key=test")),
      QByteArray::fromStdString(body.dump()));
  if (answer.status != 200)
    throw std::runtime_error("applying the code failed: " + answer.body.toStdString());
}

// ---- StorageEmulator ----

StorageEmulator::StorageEmulator() : process_(QStringLiteral("storage emulator")) {}

void StorageEmulator::start() {
  startWithRetry(process_, [this] {
    dir_ = privateDir();
    port_ = freeLoopbackPorts(1)[0];
    process_.start(QStringLiteral("node"),
                   {cloudToolsDir() + "/storage_emulator.js", QStringLiteral("--host"),
                    QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QString::number(port_),
                    QStringLiteral("--project"), QString::fromLatin1(kEmulatorProjectId)},
                   nodeEnvironment(*dir_), dir_->path(), dir_->filePath(QStringLiteral("log.txt")));
    // The log line is looked for first, and without it no request is sent. Then any HTTP status
    // will do, even an error such as 404, because 0 alone means that nobody answered.
    awaitReady(process_, [this] {
      return process_.log().contains(QStringLiteral("storage emulator ready")) &&
             httpRequest("GET", QUrl(QStringLiteral("http://") + hostOf(port_) + "/"), {}, {},
                         std::chrono::seconds(5))
                     .status != 0;
    });
  });
}

void StorageEmulator::stop() {
  process_.stop();
  dir_.reset();
}

std::string StorageEmulator::host() const {
  return hostOf(port_).toStdString();
}

// ---- FirestoreEmulator ----

namespace {

// The environment variable wins over the PATH, and the PATH over the SDK's install folder. The
// result isn't checked for existence; a wrong path shows up as an exit during start.
QString firestoreLauncher() {
  const auto overridden = qEnvironmentVariable("MERIDALE_FIRESTORE_EMULATOR");
  if (!overridden.isEmpty()) return overridden;
  const auto onPath = QStandardPaths::findExecutable(QStringLiteral("cloud_firestore_emulator"));
  if (!onPath.isEmpty()) return onPath;
  return QStringLiteral(
      "/usr/lib/google-cloud-sdk/platform/cloud-firestore-emulator/cloud_firestore_emulator");
}

}  // namespace

FirestoreEmulator::FirestoreEmulator() : process_(QStringLiteral("firestore emulator")) {}

void FirestoreEmulator::start(const std::optional<QString>& rulesFile) {
  startWithRetry(process_, [this, &rulesFile] {
    dir_ = privateDir();
    port_ = freeLoopbackPorts(1)[0];
    QStringList arguments{QStringLiteral("start"), QStringLiteral("--host=127.0.0.1"),
                          QStringLiteral("--port=%1").arg(port_),
                          QStringLiteral("--project_id=%1").arg(kEmulatorProjectId)};
    // The process starts in the temporary folder, so a relative path would not be resolved against
    // the caller's directory.
    if (rulesFile) arguments << QStringLiteral("--rules=") + *rulesFile;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), dir_->path());
    process_.start(firestoreLauncher(), arguments, environment, dir_->path(),
                   dir_->filePath(QStringLiteral("log.txt")));
    awaitReady(process_, [this] {
      return httpRequest("GET", url(QStringLiteral("/")), {}, {}, std::chrono::seconds(5)).status ==
             200;
    });
  });
  // The emulator's first document request takes seconds (its rules and query engine start),
  // and a listen target still being added when a commit lands may never hear that commit. One
  // read, whatever it answers, makes the clients' first listeners registered in milliseconds.
  httpRequest("GET",
              url(QStringLiteral("/v1/projects/%1/databases/(default)/documents/warm-up/read")
                      .arg(kEmulatorProjectId)));
}

void FirestoreEmulator::stop() {
  process_.stop();
  dir_.reset();
}

std::string FirestoreEmulator::host() const {
  return hostOf(port_).toStdString();
}

QUrl FirestoreEmulator::url(const QString& path) const {
  return QUrl(QStringLiteral("http://") + hostOf(port_) + path);
}

void FirestoreEmulator::reset() {
  const auto answer = httpRequest(
      "DELETE", url(QStringLiteral("/emulator/v1/projects/%1/databases/(default)/documents")
                        .arg(kEmulatorProjectId)));
  if (answer.status != 200) throw std::runtime_error("resetting documents failed");
}

// Linux keeps 15 characters of a thread's name, which is why the first name, exactly 15 long,
// stops in mid-word.
int grpcThreads() {
  return threadsNamed({"grpc_global_tim", "timer_manager", "event_engine"}).count;
}

// Copies the addresses as they are now, so start the emulators first and build new options after a
// restart. A null emulator gets port 1 on this machine, where normally nothing listens, so a call
// to that service fails here instead of reaching a live one.
FirebaseOptions emulatorOptions(const AuthEmulator* auth, const StorageEmulator* storage,
                                const FirestoreEmulator* firestore) {
  return FirebaseOptions{
      .projectId = kEmulatorProjectId,
      .apiKey = "demo-api-key",
      .authDomain = "demo-meridale.firebaseapp.com",
      .storageBucket = "demo-meridale.appspot.com",
      .authEmulatorHost = auth ? auth->host() : std::string("127.0.0.1:1"),
      .storageEmulatorHost = storage ? storage->host() : std::string("127.0.0.1:1"),
      .firestoreEmulatorHost = firestore ? firestore->host() : std::string("127.0.0.1:1"),
  };
}

}  // namespace meridale::testing
