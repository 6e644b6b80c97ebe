#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <firebase/firebase_options.h>

namespace meridale::testing {

inline constexpr const char* kEmulatorProjectId = "demo-meridale";

// Generous: a cold start of node or java on a loaded CI machine can take long.
inline constexpr std::chrono::seconds kEmulatorStartTimeout{120};

// One emulator process, started in a process group of its own so that stopping it also stops
// whatever it spawned (the document database launcher runs java as a child). Stopped by its own
// group id, never by name.
class EmulatorProcess {
 public:
  explicit EmulatorProcess(QString name);
  ~EmulatorProcess();
  EmulatorProcess(const EmulatorProcess&) = delete;
  EmulatorProcess& operator=(const EmulatorProcess&) = delete;

  // Output goes to `logFile`. Throws when the program cannot be started.
  void start(const QString& program, const QStringList& arguments,
             const QProcessEnvironment& environment, const QString& workingDirectory,
             const QString& logFile);
  bool running() const;
  void stop();
  QString log() const;
  const QString& name() const { return name_; }

 private:
  QString name_;
  QString logFile_;
  std::unique_ptr<QProcess> process_;
  qint64 group_ = 0;
};

// Free loopback TCP ports, distinct from each other.
std::vector<quint16> freeLoopbackPorts(int count);

struct HttpAnswer {
  int status = 0;  // 0: no answer
  QByteArray body;
};

// A blocking HTTP exchange for test set-up (runs the event loop while it waits).
HttpAnswer httpRequest(const QByteArray& verb, const QUrl& url, const QByteArray& body = {},
                       const QList<std::pair<QByteArray, QByteArray>>& headers = {},
                       std::chrono::milliseconds timeout = std::chrono::seconds(30));

// An out-of-band code the auth emulator "sent" by e-mail.
struct OobCode {
  std::string email;
  std::string requestType;  // "VERIFY_EMAIL", "PASSWORD_RESET", ...
  std::string oobCode;
};

// The auth emulator of firebase-tools, run through its command line with a private
// firebase.json (UI off, free ports) and a private temporary folder.
class AuthEmulator {
 public:
  AuthEmulator();
  void start();
  void stop();
  std::string host() const;  // "127.0.0.1:port"
  QUrl url(const QString& path) const;

  void resetAccounts();
  std::vector<OobCode> oobCodes();
  // The newest code of that kind sent to `email`.
  std::optional<OobCode> latestOobCode(const std::string& email, const std::string& requestType);
  // Uses a verification code, as following the link in the e-mail would.
  void applyOobCode(const std::string& code);

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  EmulatorProcess process_;
  quint16 port_ = 0;
};

// The storage emulator's HTTP part (tools/cloud/storage_emulator.js); its rules engine is
// replaced by a stand-in that allows any request carrying a token.
class StorageEmulator {
 public:
  StorageEmulator();
  void start();
  void stop();
  std::string host() const;

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  EmulatorProcess process_;
  quint16 port_ = 0;
};

// The document database emulator of the Debian package, optionally enforcing a rules file.
class FirestoreEmulator {
 public:
  FirestoreEmulator();
  void start(const std::optional<QString>& rulesFile = std::nullopt);
  void stop();
  std::string host() const;
  quint16 port() const { return port_; }
  QUrl url(const QString& path) const;
  void reset();

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  EmulatorProcess process_;
  quint16 port_ = 0;
};

// The repository's tools/cloud folder and root, as built into the test support library.
QString cloudToolsDir();
QString sourceDir();

// How many threads of this process gRPC runs for its timers and polling: none while the
// document client holds no connection.
int grpcThreads();

// Options of the demo project that point at the given emulators.
FirebaseOptions emulatorOptions(const AuthEmulator* auth, const StorageEmulator* storage = nullptr,
                                const FirestoreEmulator* firestore = nullptr);

}  // namespace meridale::testing
