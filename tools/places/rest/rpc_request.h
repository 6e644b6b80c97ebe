#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace meridale::places {

// A parameter of a procedure as the database declares it.
struct RpcParameter {
  const char* name;
  const char* sqlType;
  bool required;
};

// One of the procedures the front serves; no other name reaches the database.
struct RpcProcedure {
  const char* name;
  std::vector<RpcParameter> parameters;
};

const std::vector<RpcProcedure>& rpcProcedures();
const RpcProcedure* findProcedure(const std::string& name);

// A call ready for the database: fixed SQL text, built only from the procedure's own names, and
// the values bound to its placeholders (none: SQL null).
struct BoundCall {
  std::string sql;
  std::vector<std::optional<std::string>> values;
};

// A refused call: its HTTP status and the message for the caller.
struct RpcError {
  int status;
  std::string message;
};

// Builds the call from the named arguments of a GET query or of a POST body. Names must be the
// procedure's own, each at most once, and every required one present.
std::variant<BoundCall, RpcError> bindQuery(const RpcProcedure& procedure,
                                            const QList<std::pair<QString, QString>>& query);
std::variant<BoundCall, RpcError> bindBody(const RpcProcedure& procedure, const QByteArray& body);

// Whether both header values carry the key: "apikey" must equal it and "Authorization", when
// sent, must be "Bearer " followed by it. Compared in constant time.
bool keyAccepted(const QByteArray& key, const QByteArray& apikey,
                 const std::optional<QByteArray>& authorization);

}  // namespace meridale::places
