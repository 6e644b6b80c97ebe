/*
 * Keeps one running instance per folder: an flock on window.lock decides which start is first, and
 * a local socket lets a later start ask the first to show its window. claim() alternates between
 * trying the lock and asking its holder, until one succeeds or the wait runs out. The holder
 * answers in accept() and emits showRequested. Both ends check that the peer has the same user id
 * before they trust a message.
 */
#include "window/single_instance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "tazel_logger/tazel_logger.h"

namespace meridale {

namespace {

// The newline ends the message. sizeof counts the terminating NUL too, so it is 6 for these 5
// characters; accept() relies on that extra byte.
constexpr char kShow[] = "show\n";
constexpr char kShown[] = "ok\n";
// A client that says nothing useful in this time is dropped.
constexpr int kClientTimeoutMs = 2000;

// Whether the peer of a connected local socket runs as this process's user.
bool sameUser(qintptr descriptor) {
  ucred peer{};
  socklen_t size = sizeof(peer);
  if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) {
    return false;
  }
  return peer.uid == ::geteuid();
}

}  // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent), folder_(std::move(folder)) {
  // Only this user may connect; the folder is the user's alone as well.
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

SingleInstance::~SingleInstance() {
  // The order matters: closing the server removes its socket file, and once the lock is free
  // another start may have put its own socket at that path.
  server_.close();
  if (lockFd_ >= 0) {
    ::flock(lockFd_, LOCK_UN);
    ::close(lockFd_);
  }
}

QString SingleInstance::defaultFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString SingleInstance::socketPath(const QString& folder) {
  const QString inFolder = QDir(folder).absoluteFilePath(QStringLiteral("window.socket"));
  // The limit counts encoded bytes, and the strict comparison leaves room for the terminating NUL.
  // With Linux's 108-byte sun_path, a path of 107 bytes stays in the folder and one of 108 takes
  // the short name below.
  if (QFile::encodeName(inFolder).size() < static_cast<qsizetype>(sizeof(sockaddr_un::sun_path))) {
    return inFolder;
  }
  QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (runtime.isEmpty()) runtime = QDir::tempPath();
  // The name depends only on the folder's absolute path, so every start for that folder computes
  // the same socket.
  const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(QDir(folder).absolutePath()),
                                                   QCryptographicHash::Sha256)
                              .toHex()
                              .left(24);
  return runtime + QStringLiteral("/meridale-") + QString::fromLatin1(hash) +
         QStringLiteral(".socket");
}

bool SingleInstance::tryLock() {
  const QByteArray path = QFile::encodeName(QDir(folder_).absoluteFilePath("window.lock"));
  // O_CLOEXEC keeps the descriptor out of programs started from here; an inherited copy would hold
  // the lock after this process ended.
  const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    TazelLogger::warning<SingleInstance>(std::string("Cannot open the window lock: ") +
                                         std::strerror(errno));
    // True without a lock: the program may start anyway. lockFd_ stays negative, which is how
    // claim() knows not to listen.
    return true;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  lockFd_ = fd;
  return true;
}

void SingleInstance::listen() {
  // The lock is ours: a socket file left there is from a start that ended without closing it.
  const QString path = socketPath(folder_);
  QLocalServer::removeServer(path);
  if (!server_.listen(path)) {
    TazelLogger::warning<SingleInstance>("Cannot listen for later starts: " +
                                         server_.errorString().toStdString());
  }
}

bool SingleInstance::endLaterStart(Claim claim) {
  if (claim == Claim::unanswered) {
    std::fputs(
        "Meridale is already running for this user but does not answer; end it and "
        "start Meridale again.\n",
        stderr);
    return false;
  }
  // Posted rather than called, because exit() has no effect before the event loop is running.
  QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
  return true;
}

// The deadline is tested at the end of a round, so even a zero wait tries the lock and the socket
// once, and the socket timeouts can carry a round past the wait.
SingleInstance::Claim SingleInstance::claim(std::chrono::milliseconds wait) {
  if (lockFd_ >= 0) return Claim::first;
  if (!QDir().mkpath(folder_)) return Claim::first;
  QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QDeadlineTimer deadline(wait);
  const QString path = socketPath(folder_);
  while (true) {
    // Tried again in each round, so this start takes over if the holder ends while it is being
    // asked.
    if (tryLock()) {
      if (lockFd_ >= 0) listen();
      return Claim::first;
    }
    // The holder listens right after taking the lock; until then the socket may be missing.
    QLocalSocket socket;
    socket.connectToServer(path);
    // Only a program of this user is asked (and believed).
    if (socket.waitForConnected(500) && sameUser(socket.socketDescriptor())) {
      socket.write(kShow);
      socket.waitForBytesWritten(1000);
      QByteArray answer;
      // The answer may arrive in pieces; reading stops at a newline, or when nothing more comes in
      // time.
      while (!answer.contains('\n') && socket.waitForReadyRead(kClientTimeoutMs)) {
        answer += socket.readAll();
      }
      if (answer == kShown) return Claim::handedOver;
    }
    if (deadline.hasExpired()) return Claim::unanswered;
    QThread::msleep(100);
  }
}

void SingleInstance::accept() {
  // One signal may stand for several waiting connections, so the queue is emptied.
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!sameUser(socket->socketDescriptor())) {
      TazelLogger::warning<SingleInstance>("A connection from another user was refused.");
      socket->abort();
      socket->deleteLater();
      continue;
    }
    QPointer<QLocalSocket> guarded(socket);
    QTimer::singleShot(kClientTimeoutMs, socket, [guarded] {
      if (guarded) guarded->abort();
    });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      // Never more than the one message is read.
      const QByteArray received = socket->peek(sizeof(kShow));
      const QByteArray expected(kShow);
      // Peeking leaves a partial message in place until more arrives. "sh" is a prefix and waits,
      // "shx" is dropped, and "show\nx" fills all 6 peeked bytes, differs from the 5 expected and
      // is dropped.
      if (received == expected) {
        socket->read(expected.size());
        socket->write(kShown);
        socket->flush();
        socket->disconnectFromServer();
        emit showRequested();
      } else if (received.size() >= expected.size() || !expected.startsWith(received)) {
        socket->abort();
      }
    });
  }
}

}  // namespace meridale
