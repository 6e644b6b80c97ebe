#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace meridale {

// What the browser sent to the sign-in's loopback listener so far, read from its request line
// ("GET /?code=...&state=... HTTP/1.1"); nothing else of the request matters.
struct LoopbackRequest {
  enum class Kind {
    incomplete,   // no whole request line yet: wait for more
    tooLarge,     // more than kMaxBytes without an answer
    notGet,       // not a GET request line
    notRedirect,  // another path, or neither a code nor an error (a favicon, say)
    redirect,     // the sign-in's answer: a code or an error, with the state it carries
  };
  static constexpr qsizetype kMaxBytes = 16 * 1024;

  Kind kind = Kind::incomplete;
  QString state;
  std::optional<QString> code;   // set when the redirect carries no error
  std::optional<QString> error;  // the provider's refusal, when it sent one
};

// Reads what has arrived of the request.
LoopbackRequest readLoopbackRequest(const QByteArray& received);

// An application/x-www-form-urlencoded body (the token request that exchanges the redirect's
// code): every name and value percent-encoded, so that a "+", "&" or "=" in a code reaches the
// token server as it came, not as a space or a field break.
QByteArray formEncoded(const QList<std::pair<QString, QString>>& fields);

}  // namespace meridale
