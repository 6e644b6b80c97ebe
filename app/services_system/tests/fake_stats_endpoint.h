/*
 * Gives tests a local HTTP server that stores the body and content type of every request to one
 * path and answers with a status the test may change between requests. Requests are handled only
 * while an event loop runs, for example during a waitFor.
 */
#pragma once

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QTcpServer>
#include <QUrl>

#include <string>
#include <vector>

namespace meridale::testing {

// A loopback statistics endpoint that keeps every body and answers with `status`.
class FakeStatsEndpoint {
 public:
  FakeStatsEndpoint() {
    server_.route("/logStat", [this](const QHttpServerRequest& request) {
      bodies.push_back(request.body().toStdString());
      contentTypes.push_back(request.value("Content-Type").toStdString());
      return QHttpServerResponse(status);
    });
    // Port 0 lets the system choose a free port, which endpoint() then puts into the address.
    port_ = server_.listen(QHostAddress::LocalHost, 0);
  }
  QUrl endpoint() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/logStat").arg(port_)); }

  QHttpServerResponse::StatusCode status = QHttpServerResponse::StatusCode::Ok;
  std::vector<std::string> bodies;
  std::vector<std::string> contentTypes;

 private:
  QHttpServer server_;
  quint16 port_ = 0;
};

}  // namespace meridale::testing
