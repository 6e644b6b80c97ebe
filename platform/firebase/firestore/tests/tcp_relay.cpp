#include "tcp_relay.h"

#include <QHostAddress>

namespace meridale::testing {

TcpRelay::TcpRelay(quint16 targetPort) : targetPort_(targetPort) {
  server_.listen(QHostAddress::LocalHost, 0);
  port_ = server_.serverPort();
  connect(&server_, &QTcpServer::newConnection, this, &TcpRelay::accept);
}

std::string TcpRelay::host() const {
  return "127.0.0.1:" + std::to_string(port_);
}

void TcpRelay::close() {
  server_.close();
  cut();
}

void TcpRelay::reopen() {
  server_.listen(QHostAddress::LocalHost, port_);
}

void TcpRelay::accept() {
  while (auto* client = server_.nextPendingConnection()) {
    auto* upstream = new QTcpSocket(client);
    auto pipe = [](QTcpSocket* from, QTcpSocket* to) {
      QObject::connect(from, &QTcpSocket::readyRead, to,
                       [from, to] { to->write(from->readAll()); });
      QObject::connect(from, &QTcpSocket::disconnected, to, [to] { to->disconnectFromHost(); });
    };
    pipe(client, upstream);
    pipe(upstream, client);
    connect(upstream, &QTcpSocket::connected, client,
            [client, upstream] { upstream->write(client->readAll()); });
    connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    upstream->connectToHost(QHostAddress::LocalHost, targetPort_);
    pairs_.emplace_back(client, upstream);
  }
}

void TcpRelay::cut() {
  for (auto& [client, upstream] : pairs_) {
    if (upstream) upstream->abort();
    if (client) client->abort();
  }
  pairs_.clear();
}

}  // namespace meridale::testing
