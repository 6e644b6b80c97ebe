// What a browser, or anything else on this machine, sends to the sign-in's loopback listener.
// Whatever arrives, the reader waits only while no request line is complete and the request is
// small, decides on the request line alone, and a redirect carries a code or an error, not both.
// What a redirect carries reads the same again when a browser sends it percent-encoded, and its
// code reaches the token server unchanged through the token request's form.
#include <signin/loopback_request.h>

#include <QUrl>

#include "fuzz_support.h"

using namespace meridale;

namespace {

// A form field's value as a token server reads it: "+" is a space, then percent-decoding.
std::optional<QString> formValue(const QByteArray& body, const QByteArray& name) {
  for (const QByteArray& field : body.split('&')) {
    const qsizetype equals = field.indexOf('=');
    if (equals < 0 || field.left(equals) != name) continue;
    QByteArray value = field.mid(equals + 1);
    value.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(value));
  }
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray received(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const std::string_view input = fuzz::text(data, size);
  const LoopbackRequest request = readLoopbackRequest(received);
  using Kind = LoopbackRequest::Kind;

  const qsizetype lineEnd = received.indexOf("\r\n");
  if (received.size() > LoopbackRequest::kMaxBytes) {
    fuzz::check(request.kind == Kind::tooLarge, "a large request not refused", input);
    return 0;
  }
  fuzz::check((request.kind == Kind::incomplete) == (lineEnd < 0),
              "waiting with a whole request line, or not waiting without one", input);
  if (request.kind == Kind::redirect) {
    fuzz::check(request.code.has_value() != request.error.has_value(),
                "a redirect with both a code and an error, or neither", input);
  } else {
    fuzz::check(!request.code && !request.error && request.state.isEmpty(),
                "values read from what is no redirect", input);
  }
  if (lineEnd >= 0) {
    const LoopbackRequest line = readLoopbackRequest(received.left(lineEnd + 2));
    fuzz::check(line.kind == request.kind && line.state == request.state &&
                    line.code == request.code && line.error == request.error,
                "the headers after the request line changed the answer", input);
  }
  if (request.kind != Kind::redirect) return 0;

  const QByteArray resent = "GET /?" +
                            (request.code ? "code=" + QUrl::toPercentEncoding(*request.code)
                                          : "error=" + QUrl::toPercentEncoding(*request.error)) +
                            "&state=" + QUrl::toPercentEncoding(request.state) + " HTTP/1.1\r\n";
  if (resent.size() <= LoopbackRequest::kMaxBytes) {
    const LoopbackRequest again = readLoopbackRequest(resent);
    fuzz::check(again.kind == Kind::redirect && again.state == request.state &&
                    again.code == request.code && again.error == request.error,
                "a redirect sent again percent-encoded reads otherwise", resent.toStdString());
  }
  if (request.code) {
    const QByteArray form = formEncoded({{"grant_type", "authorization_code"},
                                         {"code", *request.code},
                                         {"redirect_uri", "http://127.0.0.1:8000"}});
    fuzz::check(formValue(form, "code") == request.code &&
                    formValue(form, "grant_type") == QStringLiteral("authorization_code"),
                "the token request's form carries another code", form.toStdString());
  }
  return 0;
}
