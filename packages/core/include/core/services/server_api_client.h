#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <records/json.h>

#include "core/services/http_exceptions.h"

namespace meridale {

// Client of the product's own API server: authenticated JSON requests carrying the signed-in
// user's identity token. No cache, no queue, no retry.
class ServerApiClient {
 public:
  // Gives the bearer token for each request, or none when nobody is signed in.
  using TokenProvider = std::function<QCoro::Task<std::optional<std::string>>()>;

  static constexpr std::chrono::milliseconds kMaxTimeout{30000};

  // The server origin this build talks to (a build setting).
  static QString defaultBaseUrl();

  // No token provider: nobody is signed in.
  explicit ServerApiClient(TokenProvider tokenProvider);
  // Another origin, without a trailing "/"; an empty one is the build's.
  ServerApiClient(TokenProvider tokenProvider, QString baseUrl);
  ~ServerApiClient();
  ServerApiClient(const ServerApiClient&) = delete;
  ServerApiClient& operator=(const ServerApiClient&) = delete;

  bool sandbox() const { return false; }
  const QString& baseUrl() const;

  // POSTs the JSON object `body` to <base URL>/<path>?sandbox=false and gives back the answer's
  // JSON object (an empty one for an empty 2xx body). Fails with std::logic_error without a
  // token (nothing sent), HttpResponseException for a non-2xx status, HttpClientException when
  // the exchange fails, HttpTimeoutException after `timeout` (at most kMaxTimeout), and the
  // JSON library's parse or type error for a 2xx body that is not a JSON object.
  QCoro::Task<Json> post(std::string path, Json body,
                         std::chrono::milliseconds timeout = kMaxTimeout);

  // The request step behind every method: GET and DELETE send no body; POST, PUT and PATCH
  // send `body`; any other method fails with std::invalid_argument.
  QCoro::Task<Json> makeRequest(std::string method, std::string path, Json body,
                                std::chrono::milliseconds timeout = kMaxTimeout);

  // <base URL>/<path> with its query replaced by sandbox=false.
  QUrl buildUri(const std::string& path) const;

  // Closes the HTTP client: requests in flight and any later ones fail with
  // HttpClientException.
  void dispose();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace meridale
