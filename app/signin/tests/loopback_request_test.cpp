/*
 * Hands raw request bytes to readLoopbackRequest and checks the kind, state, code and error it
 * reads, then checks the form body that formEncoded builds; both work on plain values, so no
 * socket is opened.
 */
#include <gtest/gtest.h>

#include "signin/loopback_request.h"

namespace meridale {
namespace {

using Kind = LoopbackRequest::Kind;

TEST(LoopbackRequestTest, TheRequestLineDecidesWhatCameBack) {
  // Values come back percent-decoded: code=4%2F0Ab gives 4/0Ab. An error hides a code in the same
  // query, and a query with neither is no redirect. A line without its CRLF stays incomplete, and
  // the size limit wins even over a complete, readable request line.
  const struct {
    QByteArray received;
    Kind kind;
    QString state;
    std::optional<QString> code;
    std::optional<QString> error;
  } cases[] = {
      {"GET /?code=4%2F0Ab&state=s1 HTTP/1.1\r\nHost: 127.0.0.1\r\n", Kind::redirect, "s1", "4/0Ab",
       std::nullopt},
      {"GET /?error=access_denied&state=s1&code=x HTTP/1.1\r\n", Kind::redirect, "s1", std::nullopt,
       "access_denied"},
      {"GET /?code=c HTTP/1.1\r\n", Kind::redirect, "", "c", std::nullopt},  // no state
      {"GET /?code=c&state=s1 HTTP/1.1", Kind::incomplete, "", std::nullopt, std::nullopt},
      {"POST /?code=c&state=s1 HTTP/1.1\r\n", Kind::notGet, "", std::nullopt, std::nullopt},
      {"GET /?code=c HTTP/1.1 extra\r\n", Kind::notGet, "", std::nullopt, std::nullopt},
      {"GET /favicon.ico HTTP/1.1\r\n", Kind::notRedirect, "", std::nullopt, std::nullopt},
      {"GET /?state=s1 HTTP/1.1\r\n", Kind::notRedirect, "", std::nullopt, std::nullopt},
      {"GET /other?code=c HTTP/1.1\r\n", Kind::notRedirect, "", std::nullopt, std::nullopt},
      {"GET /?code=c HTTP/1.1\r\n" + QByteArray(LoopbackRequest::kMaxBytes, 'x'), Kind::tooLarge,
       "", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // Cut to 60 bytes, as the tooLarge row holds more than kMaxBytes of them.
    SCOPED_TRACE(c.received.left(60).toStdString());
    const LoopbackRequest request = readLoopbackRequest(c.received);
    EXPECT_EQ(request.kind, c.kind);
    EXPECT_EQ(request.state, c.state);
    EXPECT_EQ(request.code, c.code);
    EXPECT_EQ(request.error, c.error);
  }
}

TEST(LoopbackRequestTest, TheTokenFormCarriesTheCodeAsItCame) {
  // A server reads "+" in a form as a space: it must reach it encoded, like "&", "=" and "/".
  EXPECT_EQ(formEncoded({{"code", QString::fromUtf8("4/a+b c&d=e\u00e9")}, {"grant_type", "x_y"}}),
            "code=4%2Fa%2Bb%20c%26d%3De%C3%A9&grant_type=x_y");
  // No fields give an empty body, with no stray separator.
  EXPECT_EQ(formEncoded({}), "");
}

}  // namespace
}  // namespace meridale
