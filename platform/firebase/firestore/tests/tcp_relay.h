#pragma once

#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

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

 private:
  void accept();

  quint16 targetPort_;
  quint16 port_ = 0;
  QTcpServer server_;
  std::vector<std::pair<QPointer<QTcpSocket>, QPointer<QTcpSocket>>> pairs_;
};

}  // namespace meridale::testing
