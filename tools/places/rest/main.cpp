// The REST front of the local place-search database: remote procedure calls in the form the
// application uses, "/rest/v1/rpc/<procedure>" with GET query parameters or a POST JSON body,
// answered with the procedure's rows as a JSON array.
//
//   places_rest --port PORT
//
// Settings come from the environment, so that no secret shows in the process list:
// MERIDALE_PLACES_DATABASE (a libpq connection string) and MERIDALE_PLACES_ANON_KEY (the key
// callers must send). It listens on 127.0.0.1 only.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QThreadPool>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include <libpq-fe.h>
#include <nlohmann/json.hpp>

#include "rpc_request.h"

namespace meridale::places {
namespace {

using StatusCode = QHttpServerResponse::StatusCode;

// Database connections, and so searches answered at the same time.
constexpr int kConnections = 8;

QHttpServerResponse jsonAnswer(int status, const nlohmann::json& body) {
  return QHttpServerResponse("application/json", QByteArray::fromStdString(body.dump()),
                             static_cast<StatusCode>(status));
}

QHttpServerResponse errorAnswer(int status, const std::string& message,
                                const std::string& code = {}) {
  nlohmann::json body = {{"message", message}};
  if (!code.empty()) body["code"] = code;
  return jsonAnswer(status, body);
}

struct ResultDeleter {
  void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// One connection, used by one request at a time (see Connections). Calls run as the role
// "anon", which may only execute the search procedures.
class Database {
 public:
  explicit Database(std::string conninfo) : conninfo_(std::move(conninfo)) {}
  ~Database() {
    if (connection_) PQfinish(connection_);
  }

  // Connects when needed; a failure is reported on stderr and the call answers 503.
  bool ready() {
    if (connection_ && PQstatus(connection_) == CONNECTION_OK) return true;
    if (connection_) PQfinish(connection_);
    connection_ = PQconnectdb(conninfo_.c_str());
    if (PQstatus(connection_) != CONNECTION_OK) {
      std::fprintf(stderr, "places_rest: cannot connect: %s", PQerrorMessage(connection_));
      return false;
    }
    const Result role(PQexec(connection_, "SET ROLE anon"));
    if (PQresultStatus(role.get()) != PGRES_COMMAND_OK) {
      std::fprintf(stderr, "places_rest: cannot take the role anon: %s",
                   PQerrorMessage(connection_));
      PQfinish(connection_);
      connection_ = nullptr;
      return false;
    }
    return true;
  }

  QHttpServerResponse call(const BoundCall& call) {
    if (!ready()) return errorAnswer(503, "The place database is not available");
    std::vector<const char*> values;
    values.reserve(call.values.size());
    for (const auto& value : call.values) values.push_back(value ? value->c_str() : nullptr);
    const Result result(PQexecParams(connection_, call.sql.c_str(), static_cast<int>(values.size()),
                                     nullptr, values.data(), nullptr, nullptr, 0));
    if (PQresultStatus(result.get()) == PGRES_TUPLES_OK && PQntuples(result.get()) == 1) {
      return QHttpServerResponse("application/json", QByteArray(PQgetvalue(result.get(), 0, 0)),
                                 StatusCode::Ok);
    }
    const char* state = PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
    const char* primary = PQresultErrorField(result.get(), PG_DIAG_MESSAGE_PRIMARY);
    const std::string sqlState = state ? state : "";
    // Data exceptions (class 22: values that do not convert or are out of range) and raised
    // errors are the caller's; anything else is ours and its details stay in our log.
    if (sqlState.rfind("22", 0) == 0 || sqlState == "P0001") {
      return errorAnswer(400, primary ? primary : "Invalid parameters", sqlState);
    }
    std::fprintf(stderr, "places_rest: %s failed: %s", call.sql.c_str(),
                 PQresultErrorMessage(result.get()));
    return errorAnswer(500, "The search failed");
  }

 private:
  std::string conninfo_;
  PGconn* connection_ = nullptr;
};

// A few connections, so that searches run side by side instead of waiting for each other:
// each of the pool's threads takes one while it answers and gives it back after.
class Connections {
 public:
  Connections(std::string conninfo, int size) : conninfo_(std::move(conninfo)) {
    threads_.setMaxThreadCount(size);
    threads_.setExpiryTimeout(-1);
  }

  // Whether a first connection can be made; it is kept for the first call.
  bool ready() {
    auto database = take();
    const bool ok = database->ready();
    give(std::move(database));
    return ok;
  }

  QFuture<QHttpServerResponse> call(BoundCall bound) {
    return QtConcurrent::run(&threads_, [this, bound = std::move(bound)] {
      auto database = take();
      QHttpServerResponse response = database->call(bound);
      give(std::move(database));
      return response;
    });
  }

 private:
  std::unique_ptr<Database> take() {
    const std::lock_guard lock(mutex_);
    if (idle_.empty()) return std::make_unique<Database>(conninfo_);
    auto database = std::move(idle_.back());
    idle_.pop_back();
    return database;
  }
  void give(std::unique_ptr<Database> database) {
    const std::lock_guard lock(mutex_);
    idle_.push_back(std::move(database));
  }

  std::string conninfo_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Database>> idle_;
  QThreadPool threads_;
};

std::optional<QByteArray> header(const QHttpServerRequest& request, const QByteArray& name) {
  for (const auto& [key, value] : request.headers()) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return std::nullopt;
}

// The call the request asks for, or the answer that refuses it.
std::variant<BoundCall, RpcError> bind(const QByteArray& key, const QString& name,
                                       const QHttpServerRequest& request) {
  const RpcProcedure* procedure = findProcedure(name.toStdString());
  if (!procedure) return RpcError{404, "No such procedure"};
  if (!keyAccepted(key, header(request, "apikey").value_or(QByteArray()),
                   header(request, "Authorization"))) {
    return RpcError{401, "Invalid API key"};
  }
  return request.method() == QHttpServerRequest::Method::Get
             ? bindQuery(*procedure, request.query().queryItems(QUrl::FullyDecoded))
             : bindBody(*procedure, request.body());
}

QFuture<QHttpServerResponse> answer(Connections& connections, const QByteArray& key,
                                    const QString& name, const QHttpServerRequest& request) {
  auto bound = bind(key, name, request);
  if (auto* call = std::get_if<BoundCall>(&bound)) return connections.call(std::move(*call));
  return QtConcurrent::run([error = std::get<RpcError>(std::move(bound))] {
    return errorAnswer(error.status, error.message);
  });
}

}  // namespace
}  // namespace meridale::places

int main(int argc, char* argv[]) {
  using namespace meridale::places;
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription("REST front of the local place-search database");
  parser.addHelpOption();
  parser.addOption({"port", "Port on 127.0.0.1 to listen on.", "port"});
  parser.process(app);

  const char* conninfo = std::getenv("MERIDALE_PLACES_DATABASE");
  const char* key = std::getenv("MERIDALE_PLACES_ANON_KEY");
  if (!conninfo || !*conninfo || !key || !*key) {
    std::fprintf(stderr,
                 "places_rest: set MERIDALE_PLACES_DATABASE and MERIDALE_PLACES_ANON_KEY\n");
    return 2;
  }
  bool portOk = false;
  const uint port = parser.value("port").toUInt(&portOk);
  if (!portOk || port == 0 || port > 65535) {
    std::fprintf(stderr, "places_rest: --port must be a port number\n");
    return 2;
  }

  Connections connections(conninfo, kConnections);
  const QByteArray anonKey(key);
  QHttpServer server;
  server.route("/rest/v1/rpc/<arg>",
               QHttpServerRequest::Method::Get | QHttpServerRequest::Method::Post,
               [&](const QString& name, const QHttpServerRequest& request) {
                 return answer(connections, anonKey, name, request);
               });
  if (server.listen(QHostAddress::LocalHost, static_cast<quint16>(port)) == 0) {
    std::fprintf(stderr, "places_rest: cannot listen on 127.0.0.1:%u\n", port);
    return 1;
  }
  if (!connections.ready()) return 1;
  std::printf("places_rest: listening on http://127.0.0.1:%u\n", port);
  std::fflush(stdout);
  return app.exec();
}
