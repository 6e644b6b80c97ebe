#pragma once

#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <string>
#include <vector>

namespace meridale::testing {

// A loopback relay in front of a server, whose connections a test can cut to break streams.
class TcpRelay : public QObject {
 public:
  explicit TcpRelay(quint16 targetPort);
  std::string host() const;
  // Drops every open connection; new ones are relayed again.
  void cut();
  // Unreachable: connections are refused until `reopen`.
  void close();
  void reopen();
  // Keeps what clients send from the server (connections stay open) until `release`, which
  // delivers it; a call made meanwhile is on its way but unanswered.
  void hold();
  void release();
  // Bytes held back so far.
  qint64 heldBytes() const;

 private:
  struct Pair {
    QPointer<QTcpSocket> client;
    QPointer<QTcpSocket> upstream;
    QByteArray held;
  };
  void accept();
  static bool upstreamNotReady(const std::shared_ptr<Pair>& pair);

  quint16 targetPort_;
  quint16 port_ = 0;
  QTcpServer server_;
  bool holding_ = false;
  std::vector<std::shared_ptr<Pair>> pairs_;
};

}  // namespace meridale::testing
