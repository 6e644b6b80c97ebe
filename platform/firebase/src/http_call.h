#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <chrono>

namespace meridale::detail {

// The outcome of one HTTP exchange. `status` is 0 when no HTTP answer arrived (no connection,
// time-out, abort).
struct HttpResult {
  int status = 0;
  QByteArray body;
  QNetworkReply::NetworkError error = QNetworkReply::NoError;
  QString errorString;
  QList<QNetworkReply::RawHeaderPair> headers;

  bool answered() const { return status != 0; }
  QByteArray header(const QByteArray& name) const;
};

inline constexpr std::chrono::seconds kTransferTimeout{60};

// Sends one request and waits for its end. `inFlight`, when given, points at the reply while
// it runs so the caller can abort it.
QCoro::Task<HttpResult> sendRequest(QNetworkAccessManager& network, QNetworkRequest request,
                                    QByteArray verb, QByteArray body,
                                    QPointer<QNetworkReply>* inFlight = nullptr);

}  // namespace meridale::detail
