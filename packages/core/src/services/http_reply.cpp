/*
 * Decodes the body of a network reply into UTF-8 text and turns any status outside 200 to 299 into
 * an exception.
 */
#include "core/services/http_reply.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>

#include "core/services/http_exceptions.h"

namespace meridale {

std::string replyText(const QNetworkReply& reply, const QByteArray& bytes) {
  const QString contentType = reply.header(QNetworkRequest::ContentTypeHeader).toString();
  for (const QString& parameter : contentType.split(u';')) {
    const QString trimmed = parameter.trimmed();
    if (!trimmed.startsWith(u"charset=", Qt::CaseInsensitive)) continue;
    // Skips the eight characters of "charset=" and then drops quotes, so charset="utf-8" gives
    // utf-8.
    QString charset = trimmed.mid(8).trimmed();
    charset.remove(u'"');
    QStringDecoder decoder(charset.toLatin1().constData());
    // A charset Qt does not know is passed over, and the body is read as UTF-8 in the end.
    if (decoder.isValid()) return QString(decoder.decode(bytes)).toStdString();
  }
  return QString::fromUtf8(bytes).toStdString();
}

void throwUnlessSuccessful(const QNetworkReply& reply, std::int64_t statusCode,
                           const std::string& body, std::string_view secret) {
  if (statusCode >= 200 && statusCode <= 299) return;
  std::string reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute)
                           .toByteArray()
                           .trimmed()
                           .toStdString();
  // The phrase may be missing, as HTTP/2 sends none.
  if (reason.empty()) reason = "Request failed";
  throw HttpResponseException(statusCode, std::move(reason), body, secret);
}

}  // namespace meridale
