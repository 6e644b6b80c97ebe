/*
 * Builds the one-line text of an exception for a failed HTTP response, with the given secret
 * replaced in the parts that go into it.
 */
#include "core/services/http_exceptions.h"

namespace meridale {

namespace {
constexpr std::size_t kBodyInText = 500;

std::string withoutSecret(std::string text, std::string_view secret) {
  // An empty secret matches at every position, so the loop below would never end.
  if (secret.empty()) return text;
  for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at))
    text.replace(at, secret.size(), "[redacted]");
  return text;
}
}  // namespace

HttpResponseException::HttpResponseException(std::int64_t statusCode, std::string reason,
                                             std::string responseBody, std::string_view secret)
    : statusCode_(statusCode), reason_(std::move(reason)), responseBody_(std::move(responseBody)) {
  // The secret goes before the cut: one straddling byte 500 would otherwise leave its first part
  // in the text.
  std::string body = withoutSecret(responseBody_, secret);
  if (body.size() > kBodyInText) body = body.substr(0, kBodyInText) + "…";
  text_ = "HttpResponseException(" + std::to_string(statusCode_) + ", " +
          withoutSecret(reason_, secret) + ", " + body + ")";
}

}  // namespace meridale
