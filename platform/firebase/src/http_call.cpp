/*
 * Wraps one network request as an awaitable call that copies all it needs out of the reply, so a
 * failed exchange comes back as a value and not as an exception.
 */
#include "http_call.h"

#include <QCoroNetworkReply>

#include <memory>

namespace meridale::detail {

// The first match wins; a missing header gives an empty array.
QByteArray HttpResult::header(const QByteArray& name) const {
  for (const auto& [key, value] : headers)
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  return {};
}

QCoro::Task<HttpResult> sendRequest(QNetworkAccessManager& network, QNetworkRequest request,
                                    QByteArray verb, QByteArray body,
                                    QPointer<QNetworkReply>* inFlight) {
  request.setTransferTimeout(static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(kTransferTimeout).count()));
  // The coroutine can resume inside the reply's own finished() signal, where deleting the sender
  // directly would be unsafe.
  struct Later {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
  };
  std::unique_ptr<QNetworkReply, Later> reply(network.sendCustomRequest(request, verb, body));
  if (inFlight) *inFlight = reply.get();
  co_await reply.get();
  if (inFlight) *inFlight = nullptr;
  HttpResult result;
  // Without an HTTP answer the attribute is invalid and toInt() gives 0.
  result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  result.body = reply->readAll();
  result.error = reply->error();
  result.errorString = reply->errorString();
  result.headers = reply->rawHeaderPairs();
  co_return result;
}

}  // namespace meridale::detail
