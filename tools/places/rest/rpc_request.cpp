/*
 * Turns a remote call's name and arguments into a parameterised SQL statement, or into an error
 * with an HTTP status. findProcedure looks the name up in a fixed table, then bindQuery or
 * bindBody brings the arguments into one map of optional texts, and bindArguments checks that map
 * against the table and writes the statement. Names in the SQL come from the table, while the
 * caller's values travel apart from it as numbered parameters. keyAccepted is a separate check on
 * the request's key headers.
 */
#include "rpc_request.h"

#include <map>

#include <nlohmann/json.hpp>

namespace meridale::places {

namespace {

using Arguments = std::map<std::string, std::optional<std::string>>;

std::variant<BoundCall, RpcError> bindArguments(const RpcProcedure& procedure,
                                                const Arguments& arguments) {
  // Unknown names are refused here because the loop below walks the procedure's own parameters and
  // would pass over them silently.
  for (const auto& [name, value] : arguments) {
    bool known = false;
    for (const RpcParameter& parameter : procedure.parameters) known |= name == parameter.name;
    if (!known) {
      return RpcError{400, "Unknown parameter \"" + name + "\" for " + procedure.name};
    }
    // A value reaches the database as a C string, which ends at its first NUL: refused, so that
    // nothing is searched for but the text sent.
    if (value && value->find('\0') != std::string::npos) {
      return RpcError{400, "Parameter \"" + name + "\" must not contain a NUL character"};
    }
  }
  BoundCall call;
  std::string list;
  for (const RpcParameter& parameter : procedure.parameters) {
    const auto found = arguments.find(parameter.name);
    if (found == arguments.end()) {
      if (parameter.required) {
        return RpcError{
            400, std::string("Missing parameter \"") + parameter.name + "\" for " + procedure.name};
      }
      // An optional parameter that was not given stays out of the named argument list, leaving its
      // default to the database.
      continue;
    }
    // The value goes in first, so that the new size is its placeholder number. With both arguments
    // given, search_geonames gets "search_text => $1::text, max_results => $2::integer". A JSON
    // null counts as given and is passed on as an empty optional.
    call.values.push_back(found->second);
    if (!list.empty()) list += ", ";
    list += std::string(parameter.name) + " => $" + std::to_string(call.values.size()) +
            "::" + parameter.sqlType;
  }
  // The rows leave the database as one JSON array, in the order the procedure gives them.
  call.sql = std::string(
                 "SELECT coalesce(json_agg(r), '[]'::json)::text FROM (SELECT * FROM "
                 "public.") +
             procedure.name + "(" + list + ")) AS r";
  // The aggregate yields one row even when nothing matches, with coalesce turning its NULL into
  // []; Database::call expects exactly that one row.
  return call;
}

bool constantTimeEqual(const QByteArray& a, const QByteArray& b) {
  // Starting at 1 for unequal sizes matters when the extra bytes are NUL: they compare equal to
  // the padding below, and the loop alone would find no difference.
  unsigned char difference = a.size() == b.size() ? 0 : 1;
  const QByteArray& longer = a.size() >= b.size() ? a : b;
  for (qsizetype i = 0; i < longer.size(); ++i) {
    const char x = i < a.size() ? a[i] : 0;
    const char y = i < b.size() ? b[i] : 0;
    // Differences are gathered without leaving early, so the time taken does not show where the
    // first one is.
    difference |= static_cast<unsigned char>(x ^ y);
  }
  return difference == 0;
}

}  // namespace

const std::vector<RpcProcedure>& rpcProcedures() {
  // Names and types are pasted into the SQL as they stand, so they must match the functions in the
  // database. The table is static, which keeps the pointers from findProcedure valid.
  static const std::vector<RpcProcedure> procedures = {
      {"search_geonames", {{"search_text", "text", true}, {"max_results", "integer", false}}},
      {"search_geonames_lite", {{"search_text", "text", true}, {"max_results", "integer", false}}},
      {"search_geonames_from_coordinates",
       {{"lat", "double precision", true},
        {"lon", "double precision", true},
        {"limit_count", "integer", false}}},
      {"search_geonames_from_coordinates_lite",
       {{"lat", "double precision", true},
        {"lon", "double precision", true},
        {"limit_count", "integer", false}}},
  };
  return procedures;
}

const RpcProcedure* findProcedure(const std::string& name) {
  for (const RpcProcedure& procedure : rpcProcedures()) {
    if (name == procedure.name) return &procedure;
  }
  return nullptr;
}

std::variant<BoundCall, RpcError> bindQuery(const RpcProcedure& procedure,
                                            const QList<std::pair<QString, QString>>& query) {
  Arguments arguments;
  for (const auto& [name, value] : query) {
    const std::string key = name.toStdString();
    // emplace does not overwrite, so "lat=1&lat=2" is refused rather than one value being picked.
    if (!arguments.emplace(key, value.toStdString()).second) {
      return RpcError{400, "Parameter \"" + key + "\" is given more than once"};
    }
  }
  return bindArguments(procedure, arguments);
}

std::variant<BoundCall, RpcError> bindBody(const RpcProcedure& procedure, const QByteArray& body) {
  if (body.trimmed().isEmpty()) return bindArguments(procedure, {});
  // With exceptions off, malformed JSON gives a discarded value, which is not an object and so
  // gets the same 400.
  const nlohmann::json json = nlohmann::json::parse(body.toStdString(), nullptr, false);
  if (!json.is_object()) return RpcError{400, "The request body must be a JSON object"};
  Arguments arguments;
  for (const auto& [name, value] : json.items()) {
    if (value.is_null()) {
      arguments.emplace(name, std::nullopt);
    } else if (value.is_string()) {
      arguments.emplace(name, value.get<std::string>());
    } else if (value.is_number() || value.is_boolean()) {
      // Written back as JSON text, so 48.85 becomes "48.85" and true becomes "true"; the cast in
      // the SQL converts it.
      arguments.emplace(name, value.dump());
    } else {
      return RpcError{400, "Parameter \"" + name + "\" must be a text, a number or null"};
    }
  }
  return bindArguments(procedure, arguments);
}

bool keyAccepted(const QByteArray& key, const QByteArray& apikey,
                 const std::optional<QByteArray>& authorization) {
  // A missing apikey header arrives as an empty array and would otherwise equal an empty key.
  if (key.isEmpty()) return false;
  bool accepted = constantTimeEqual(apikey, key);
  // Authorization may be absent, but when sent it must match as well; a right apikey does not make
  // up for a wrong bearer value.
  if (authorization) accepted &= constantTimeEqual(*authorization, "Bearer " + key);
  return accepted;
}

}  // namespace meridale::places
