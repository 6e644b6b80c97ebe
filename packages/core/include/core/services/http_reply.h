#pragma once

#include <QByteArray>

#include <cstdint>
#include <string>
#include <string_view>

class QNetworkReply;

namespace meridale {

// The body of a finished reply as text, decoded by the charset its Content-Type names; JSON's
// own UTF-8 when it names none or one we cannot decode.
std::string replyText(const QNetworkReply& reply, const QByteArray& bytes);

// Throws HttpResponseException when `statusCode` lies outside 200–299, with the reply's reason
// phrase ("Request failed" when it sent none) and `body`; `secret` is blanked out of its text.
void throwUnlessSuccessful(const QNetworkReply& reply, std::int64_t statusCode,
                           const std::string& body, std::string_view secret);

}  // namespace meridale
