/*
 * Listens on a free loopback port and opens one upstream socket to the target port for each client
 * it accepts, copying bytes both ways through Qt signals. Only the client-to-server direction can
 * be held back; answers from the server pass at once. The sockets do their work in the event loop,
 * so the owner must keep it running.
 */
#include "tcp_relay.h"

#include <QHostAddress>

namespace meridale::testing {

TcpRelay::TcpRelay(quint16 targetPort) : targetPort_(targetPort) {
  server_.listen(QHostAddress::LocalHost, 0);
  // Read while listening, because reopen() needs this number to bring the relay back at the
  // address host() already gave out.
  port_ = server_.serverPort();
  connect(&server_, &QTcpServer::newConnection, this, &TcpRelay::accept);
}

std::string TcpRelay::host() const {
  return "127.0.0.1:" + std::to_string(port_);
}

void TcpRelay::close() {
  // Stops listening before the cut, so a client that reconnects at once is refused.
  server_.close();
  cut();
}

void TcpRelay::reopen() {
  server_.listen(QHostAddress::LocalHost, port_);
}

void TcpRelay::hold() {
  holding_ = true;
}

void TcpRelay::release() {
  holding_ = false;
  for (auto& pair : pairs_) {
    // Pairs stay listed until cut(), so the sockets of a finished connection may be null here.
    if (pair->upstream && !pair->held.isEmpty()) pair->upstream->write(pair->held);
    pair->held.clear();
  }
}

qint64 TcpRelay::heldBytes() const {
  qint64 bytes = 0;
  for (const auto& pair : pairs_) bytes += pair->held.size();
  return bytes;
}

void TcpRelay::accept() {
  while (auto* client = server_.nextPendingConnection()) {
    // The client owns the upstream socket, so deleting the client deletes both.
    auto* upstream = new QTcpSocket(client);
    auto pair = std::make_shared<Pair>(Pair{client, upstream, {}});
    // Towards the server, unless held.
    QObject::connect(client, &QTcpSocket::readyRead, upstream, [this, pair] {
      if (holding_ || upstreamNotReady(pair)) {
        pair->held += pair->client->readAll();
      } else {
        pair->upstream->write(pair->client->readAll());
      }
    });
    QObject::connect(upstream, &QTcpSocket::readyRead, client,
                     [client, upstream] { client->write(upstream->readAll()); });
    QObject::connect(client, &QTcpSocket::disconnected, upstream,
                     [upstream] { upstream->disconnectFromHost(); });
    QObject::connect(upstream, &QTcpSocket::disconnected, client,
                     [client] { client->disconnectFromHost(); });
    connect(upstream, &QTcpSocket::connected, client, [this, pair] {
      if (holding_) return;
      // Held bytes go first to keep the client's order.
      pair->upstream->write(pair->held + pair->client->readAll());
      pair->held.clear();
    });
    connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    upstream->connectToHost(QHostAddress::LocalHost, targetPort_);
    pairs_.push_back(pair);
  }
}

bool TcpRelay::upstreamNotReady(const std::shared_ptr<Pair>& pair) {
  return !pair->upstream || pair->upstream->state() != QAbstractSocket::ConnectedState;
}

void TcpRelay::cut() {
  for (auto& pair : pairs_) {
    if (pair->upstream) pair->upstream->abort();
    if (pair->client) pair->client->abort();
  }
  pairs_.clear();
}

}  // namespace meridale::testing
