/*
 * Calls remote procedures over HTTP and decodes their JSON answers. rpc checks its input, builds
 * the address with procedureUrl, sends the request and turns each kind of failure into its own
 * exception. The url, key and network manager sit in a shared State, so a call in flight can
 * outlast the client that started it.
 */
#include "places/supabase_client.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include <core/services/http_exceptions.h>
#include <core/services/http_reply.h>

namespace meridale {

namespace {

// Procedure names go into the path: only identifier characters, so no name can reach another
// path or carry a query.
void checkProcedureName(const std::string& procedure) {
  // "search_geonames" passes; an empty name, "a/b" and "a?b" do not. The unsigned char parameter
  // matters because isalnum is undefined for negative values.
  const bool valid = !procedure.empty() &&
                     std::all_of(procedure.begin(), procedure.end(),
                                 [](unsigned char c) { return std::isalnum(c) != 0 || c == '_'; });
  if (!valid) throw std::invalid_argument("Invalid procedure name: \"" + procedure + "\"");
}

// A parameter as the query takes it: texts as they are, anything else in its JSON form.
QByteArray queryValue(const Json& value) {
  // Dumping a text would put JSON quotes around it; a number such as 10 becomes "10".
  const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
  return QUrl::toPercentEncoding(QString::fromStdString(text));
}

}  // namespace

struct SupabaseClient::State {
  QString url;
  std::string anonKey;
  std::unique_ptr<QNetworkAccessManager> http = std::make_unique<QNetworkAccessManager>();
};

SupabaseClient::SupabaseClient(QString url, std::string anonKey)
    : state_(std::make_shared<State>()) {
  while (url.endsWith(u'/')) url.chop(1);
  // Trailing slashes are gone by now, so the path appended later follows a single slash: "base//"
  // is stored as "base".
  state_->url = std::move(url);
  state_->anonKey = std::move(anonKey);
}

SupabaseClient::~SupabaseClient() = default;

const QString& SupabaseClient::url() const {
  return state_->url;
}

QUrl SupabaseClient::procedureUrl(const std::string& procedure, const Json& params) const {
  checkProcedureName(procedure);
  QUrl url(state_->url + QStringLiteral("/rest/v1/rpc/") + QString::fromStdString(procedure));
  if (params.is_object() && !params.empty()) {
    // Every name and value is percent-encoded, so a value holding "&" or "=" stays one value.
    QByteArray query;
    // For example, max_results 10 and search_text "new york" give
    // "max_results=10&search_text=new%20york".
    for (const auto& [name, value] : params.items()) {
      if (!query.isEmpty()) query += '&';
      query += QUrl::toPercentEncoding(QString::fromStdString(name)) + '=' + queryValue(value);
    }
    // The query is already encoded and therefore plain ASCII, so reading it as Latin-1 loses
    // nothing.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
  }
  return url;
}

QCoro::Task<Json> SupabaseClient::rpc(std::string procedure, Json params, RpcMethod method) {
  // The state outlives this client while a call is in flight.
  const std::shared_ptr<State> state = state_;
  // Thrown inside the coroutine, so the caller sees it when awaiting the task.
  if (!params.is_object()) throw std::invalid_argument("Procedure parameters must be an object");
  const bool isGet = method == RpcMethod::get;
  const QUrl url = isGet ? procedureUrl(procedure, params) : procedureUrl(procedure);
  // Used in exceptions; the query is left out so that parameter values do not show up there.
  const std::string urlText = url.toString(QUrl::RemoveQuery).toStdString();

  QNetworkRequest request(url);
  request.setRawHeader("Accept", "application/json");
  request.setRawHeader("apikey", QByteArray::fromStdString(state->anonKey));
  request.setRawHeader("Authorization", "Bearer " + QByteArray::fromStdString(state->anonKey));
  request.setTransferTimeout(static_cast<int>(kTransferTimeout.count()));
  QNetworkReply* sent = nullptr;
  if (isGet) {
    sent = state->http->get(request);
  } else {
    request.setRawHeader("Content-Type", "application/json");
    sent = state->http->post(request, QByteArray::fromStdString(params.dump()));
  }
  const ScopedReply reply(sent);

  co_await sent;
  // The reply may have been destroyed during the wait, so it is checked before use.
  if (!reply) throw HttpClientException("HTTP request failed. Client is closed.", urlText);
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // No status means no HTTP response arrived, for example after a connection failure.
  if (!status.isValid()) {
    throw HttpClientException("HTTP request failed. " + reply->errorString().toStdString(),
                              urlText);
  }
  const QByteArray bytes = reply->readAll();
  const std::string body = replyText(*reply, bytes);
  // Comes before parsing, so an error page that is not JSON is reported by its status and not as a
  // parse error.
  throwUnlessSuccessful(*reply, status.toLongLong(), body, state->anonKey);
  // An empty or blank body gives a null value, since parsing it would throw.
  if (bytes.trimmed().isEmpty()) co_return Json();
  co_return Json::parse(body);
}

}  // namespace meridale
