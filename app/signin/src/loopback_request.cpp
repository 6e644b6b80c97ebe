/*
 * Reads the request line the sign-in listener needs and builds the form body for the token
 * exchange. Both functions are without state, so the reader can be called again on the whole
 * buffer as it grows.
 */
#include "signin/loopback_request.h"

#include <QList>
#include <QUrl>
#include <QUrlQuery>

namespace meridale {

LoopbackRequest readLoopbackRequest(const QByteArray& received) {
  using Kind = LoopbackRequest::Kind;
  LoopbackRequest request;
  if (received.size() > LoopbackRequest::kMaxBytes) {
    request.kind = Kind::tooLarge;
    return request;
  }
  const qsizetype lineEnd = received.indexOf("\r\n");
  // The default kind goes back while the line has no end yet, so the caller can wait for more
  // bytes.
  if (lineEnd < 0) return request;
  const QList<QByteArray> parts = received.left(lineEnd).split(' ');
  if (parts.size() != 3 || parts[0] != "GET") {
    request.kind = Kind::notGet;
    return request;
  }
  // For "GET /?code=4%2Fabc&state=x HTTP/1.1" the path is "/" and the code decodes to 4/abc.
  const QUrl target(QString::fromLatin1(parts[1]));
  const QUrlQuery query(target);
  if (target.path() != u"/" || (!query.hasQueryItem("code") && !query.hasQueryItem("error"))) {
    request.kind = Kind::notRedirect;
    return request;
  }
  request.kind = Kind::redirect;
  request.state = query.queryItemValue("state", QUrl::FullyDecoded);
  if (query.hasQueryItem("error")) {
    request.error = query.queryItemValue("error", QUrl::FullyDecoded);
  } else {
    request.code = query.queryItemValue("code", QUrl::FullyDecoded);
  }
  return request;
}

QByteArray formEncoded(const QList<std::pair<QString, QString>>& fields) {
  QByteArray body;
  for (const auto& [name, value] : fields) {
    if (!body.isEmpty()) body += '&';
    // Names and values are encoded but the separators are not: code and 4/abc give code=4%2Fabc.
    body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
  }
  return body;
}

}  // namespace meridale
