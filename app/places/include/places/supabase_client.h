#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <string>

#include <records/json.h>

namespace meridale {

// How a remote procedure is called: GET for read-only procedures (parameters in the query),
// POST otherwise (parameters as a JSON body).
enum class RpcMethod { get, post };

// Client of one endpoint of the hosted database: remote procedure calls over its REST form,
// "<url>/rest/v1/rpc/<procedure>", authenticated with the endpoint's anonymous-role key.
class SupabaseClient {
 public:
  // Time allowed for one exchange; callers may give up sooner.
  static constexpr std::chrono::milliseconds kTransferTimeout{30000};

  SupabaseClient(QString url, std::string anonKey);
  ~SupabaseClient();
  SupabaseClient(const SupabaseClient&) = delete;
  SupabaseClient& operator=(const SupabaseClient&) = delete;

  const QString& url() const;

  // Calls `procedure` with the JSON object `params` and gives back the decoded answer. Fails
  // with std::invalid_argument for a bad procedure name or parameters that are not an object,
  // HttpResponseException for a non-2xx status (its text never shows the key),
  // HttpClientException when the exchange fails, and the JSON library's parse error for an
  // answer that is not JSON.
  QCoro::Task<Json> rpc(std::string procedure, Json params, RpcMethod method = RpcMethod::post);

  // The address of a procedure; with `params` the query of a GET call.
  QUrl procedureUrl(const std::string& procedure, const Json& params = Json::object()) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace meridale
