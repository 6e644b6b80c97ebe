#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace meridale {

// The server answered with a status outside 200–299.
class HttpResponseException : public std::exception {
 public:
  // `secret` (the bearer token) is blanked out of the text form should the body echo it; the
  // body field itself stays as received.
  HttpResponseException(std::int64_t statusCode, std::string reason, std::string responseBody,
                        std::string_view secret = {});

  std::int64_t statusCode() const { return statusCode_; }
  const std::string& reason() const { return reason_; }
  const std::string& responseBody() const { return responseBody_; }

  // "HttpResponseException(404, Request failed, <body>)", the body cut at 500 characters.
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::int64_t statusCode_;
  std::string reason_;
  std::string responseBody_;
  std::string text_;
};

// The HTTP client could not complete the exchange: no connection, host not found, a closed
// client, a time-out.
class HttpClientException : public std::runtime_error {
 public:
  HttpClientException(const std::string& message, std::string url)
      : std::runtime_error(message), url_(std::move(url)) {}
  const std::string& url() const { return url_; }

 private:
  std::string url_;
};

// No answer within the request's time-out.
class HttpTimeoutException : public HttpClientException {
 public:
  using HttpClientException::HttpClientException;
};

}  // namespace meridale
