#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QString>

#include <chrono>

namespace meridale {

// One window program per home. The first start takes a lock in the data folder and listens on a
// local socket beside it; a later start on the same home (whose stores the first one holds) asks
// it to show its window and ends instead of running without them. The socket is the user's
// alone, takes connections only from the same user and understands one message, "show".
class SingleInstance final : public QObject {
  Q_OBJECT

 public:
  enum class Claim {
    first,       // this start is the one: it listens for later ones
    handedOver,  // another start runs on this home and was asked to show its window
    unanswered,  // another start holds the lock but did not answer
  };

  explicit SingleInstance(QString folder, QObject* parent = nullptr);
  ~SingleInstance() override;

  // The program's data folder, where the stores are.
  static QString defaultFolder();
  // Where the socket of the instance over `folder` is: in the folder, or, when that path is too
  // long for a socket, in the user's runtime folder under a name made from the folder's.
  static QString socketPath(const QString& folder);

  // Takes the lock or hands over to its holder; waits up to `wait` for a holder that is still
  // starting to listen. When the lock cannot be made at all (a read-only folder) this start is
  // the first: the stores tell their own errors.
  Claim claim(std::chrono::milliseconds wait = std::chrono::milliseconds(10000));

  // How a start that is not the first (`claim` is handedOver or unanswered) ends instead of
  // running: handed over, with success once the event loop runs; unanswered, telling the user on
  // the standard error how to go on. Answers whether the start itself succeeded.
  static bool endLaterStart(Claim claim);

 signals:
  // A later start asked for the window.
  void showRequested();

 private:
  bool tryLock();
  void listen();
  void accept();

  QString folder_;
  int lockFd_ = -1;
  QLocalServer server_;
};

}  // namespace meridale
