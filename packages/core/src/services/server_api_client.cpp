/*
 * Sends JSON requests with a bearer token to a base URL and returns the JSON object in the answer.
 * post() forwards to makeRequest(), a coroutine that checks its arguments, awaits a token, sends,
 * and awaits the reply under a deadline. The client and its running requests share one State, so a
 * request can still finish after the client is destroyed. dispose() marks that state closed and
 * aborts the replies in flight, which makes the waiting requests throw.
 */
#include "core/services/server_api_client.h"

#include <QCoro/QCoroNetworkReply>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <cctype>
#include <set>
#include <stdexcept>

#include "core/services/http_reply.h"
#include "server_api_config.h"

// The developer's trace channel, off unless enabled ("meridale.server_api.debug=true").
Q_LOGGING_CATEGORY(lcServerApi, "meridale.server_api", QtInfoMsg)

namespace meridale {

namespace {

const char* const kClosed = "HTTP request failed. Client is already closed.";

std::string upperCased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// Empty text counts as blank too, since all_of is true for an empty range.
bool isBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](unsigned char c) { return std::isspace(c) != 0; });
}

}  // namespace

struct ServerApiClient::State {
  TokenProvider tokenProvider;
  QString baseUrl;
  std::unique_ptr<QNetworkAccessManager> http = std::make_unique<QNetworkAccessManager>();
  // Holds replies that are sent but not yet finished: makeRequest() adds each one and takes it out
  // on waking, and dispose() aborts what is left.
  std::set<QNetworkReply*> inFlight;
  bool closed = false;
};

QString ServerApiClient::defaultBaseUrl() {
  return QStringLiteral(MERIDALE_SERVER_API_BASE_URL);
}

ServerApiClient::ServerApiClient(TokenProvider tokenProvider)
    : ServerApiClient(std::move(tokenProvider), defaultBaseUrl()) {}

ServerApiClient::ServerApiClient(TokenProvider tokenProvider, QString baseUrl)
    : state_(std::make_shared<State>()) {
  state_->tokenProvider = std::move(tokenProvider);
  state_->baseUrl = baseUrl.isEmpty() ? defaultBaseUrl() : std::move(baseUrl);
}

ServerApiClient::~ServerApiClient() {
  dispose();
}

const QString& ServerApiClient::baseUrl() const {
  return state_->baseUrl;
}

// Path "a/b" gives <base>/a/b?sandbox=false. setQuery replaces the whole query, so one written
// into the path is lost.
QUrl ServerApiClient::buildUri(const std::string& path) const {
  QUrl url(state_->baseUrl + u'/' + QString::fromStdString(path));
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("sandbox"), QStringLiteral("false"));
  url.setQuery(query);
  return url;
}

void ServerApiClient::dispose() {
  // The destructor calls this as well, so a client closed by hand gets here twice, and the second
  // time http is already null.
  if (state_->closed) return;
  state_->closed = true;
  // Aborting finishes each reply, which wakes its request with the closed-client error.
  const auto inFlight = state_->inFlight;
  // Loops over a copy, because abort() can resume a request that erases its reply from the set.
  for (QNetworkReply* reply : inFlight) reply->abort();
  // Deletion waits for the event loop, because the manager owns the replies and the requests just
  // woken may still be reading them.
  state_->http.release()->deleteLater();
}

QCoro::Task<Json> ServerApiClient::post(std::string path, Json body,
                                        std::chrono::milliseconds timeout) {
  return makeRequest("POST", std::move(path), std::move(body), timeout);
}

// Parameters come by value because the coroutine frame must own them across each co_await. The
// argument checks run inside the coroutine too, so their exceptions reach the caller when it
// awaits the task.
QCoro::Task<Json> ServerApiClient::makeRequest(std::string method, std::string path, Json body,
                                               std::chrono::milliseconds timeout) {
  // Everything after a co_await goes through `state`, which outlives this client if need be.
  const std::shared_ptr<State> state = state_;
  method = upperCased(std::move(method));
  const bool sendsBody = method == "POST" || method == "PUT" || method == "PATCH";
  if (!sendsBody && method != "GET" && method != "DELETE")
    throw std::invalid_argument("Unsupported HTTP method: " + method);
  if (sendsBody && !body.is_object())
    throw std::invalid_argument("The request body must be a JSON object");
  const QUrl url = buildUri(path);
  const std::string urlText = url.toString().toStdString();

  const TokenProvider tokenProvider = state->tokenProvider;
  std::optional<std::string> token;
  if (tokenProvider) token = co_await tokenProvider();
  if (!token || isBlank(*token))
    throw std::logic_error("Authentication token is required for this request.");
  // The client may have been disposed of while the token was awaited, and http is null from then
  // on.
  if (state->closed) throw HttpClientException(kClosed, urlText);

  QNetworkRequest request(url);
  request.setRawHeader("Content-Type", "application/json");
  request.setRawHeader("Accept", "application/json");
  request.setRawHeader("Authorization", QByteArray("Bearer ") + QByteArray::fromStdString(*token));

  qCDebug(lcServerApi).noquote() << QString::fromStdString(method) << url.toString();

  const QByteArray payload = sendsBody ? QByteArray::fromStdString(body.dump()) : QByteArray();
  QNetworkReply* sent =
      sendsBody
          ? state->http->sendCustomRequest(request, QByteArray::fromStdString(method), payload)
          : state->http->sendCustomRequest(request, QByteArray::fromStdString(method));
  const ScopedReply reply(sent);
  // Nothing suspends between the closed check and this line, so dispose() cannot miss the reply.
  state->inFlight.insert(sent);

  bool timedOut = false;
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, sent, [&timedOut, sent] {
    // Set before abort(), which can resume the coroutine within the call.
    timedOut = true;
    sent->abort();
  });
  // A negative timeout becomes 0 and expires as soon as the event loop runs.
  const auto limit = std::clamp(timeout, std::chrono::milliseconds(0), kMaxTimeout);
  deadline.start(limit);

  co_await sent;
  deadline.stop();
  state->inFlight.erase(sent);

  // Tested first, since an aborted reply would otherwise pass for a network failure.
  if (timedOut) {
    throw HttpTimeoutException(
        method + " " + urlText + " had no answer within " + std::to_string(limit.count()) + " ms",
        urlText);
  }
  if (!reply) throw HttpClientException(kClosed, urlText);
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Without a status no HTTP answer arrived. A 404 has one and goes on to throwUnlessSuccessful().
  if (!status.isValid()) {
    if (state->closed) throw HttpClientException(kClosed, urlText);
    throw HttpClientException("HTTP request failed. " + reply->errorString().toStdString(),
                              urlText);
  }

  const QByteArray bytes = reply->readAll();
  const std::string text = replyText(*reply, bytes);
  throwUnlessSuccessful(*reply, status.toLongLong(), text, *token);
  // A 2xx without content (204 No Content above all) is a success with nothing in it.
  if (bytes.isEmpty()) co_return Json::object();
  Json answer = Json::parse(text);
  if (!answer.is_object()) {
    throw Json::type_error::create(
        302, std::string("type must be object, but is ") + answer.type_name(), &answer);
  }
  co_return answer;
}

}  // namespace meridale
