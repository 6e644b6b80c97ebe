/*
 * Runs a places backend for tests by driving an outside script, and reads its database directly
 * through libpq. start() picks two loopback ports, runs the script and tries again on port
 * trouble. The base URL, the connection string and query() depend on those ports and the folder,
 * so they are of use only after a start that succeeded. The running_ flag decides whether stop()
 * has work to do, and the destructor relies on it.
 */
#include "places_testing/local_places.h"

#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QUuid>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string_view>

#include <libpq-fe.h>

namespace meridale::testing {

namespace {

// Generous: the first start makes a cluster and loads the places.
constexpr int kStartTimeoutMs = 300000;

// Listening on port 0 lets the system choose. The server closes on return, so the port may be
// taken again before the script binds it. Passing 0 as other excludes nothing, since a listening
// server has a nonzero port.
quint16 freePort(quint16 other) {
  for (;;) {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("no free port");
    if (server.serverPort() != other) return server.serverPort();
  }
}

struct ConnectionDeleter {
  void operator()(PGconn* connection) const { PQfinish(connection); }
};
struct ResultDeleter {
  void operator()(PGresult* result) const { PQclear(result); }
};

}  // namespace

LocalPlaces::LocalPlaces(Data data)
    : data_(data),
      anonKey_("test-key-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()) {}

LocalPlaces::LocalPlaces(Data data, QString keptFolder) : LocalPlaces(data) {
  keptFolder_ = std::move(keptFolder);
}

QString LocalPlaces::folderPath() const {
  return keptFolder_.isEmpty() ? folder_->path() : keptFolder_;
}

LocalPlaces::~LocalPlaces() {
  stop();
}

// Blocks until the script ends. Both output channels are merged because start() searches the text
// of the exception for the script's messages. A timeout, a crash or a nonzero exit code throws.
QString LocalPlaces::run(const QStringList& arguments) const {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("MERIDALE_PLACES_ANON_KEY", QString::fromStdString(anonKey_));
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(QStringLiteral(MERIDALE_PLACES_SCRIPT), arguments);
  const bool finished = process.waitForFinished(kStartTimeoutMs);
  const QString output = QString::fromUtf8(process.readAll());
  if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    if (!finished) process.kill();
    throw std::runtime_error("tools/places/places " + arguments.join(' ').toStdString() +
                             " failed:\n" + output.toStdString());
  }
  return output;
}

QStringList LocalPlaces::startArguments() const {
  QStringList arguments{"start",     folderPath(),
                        "--port",    QString::number(restPort_),
                        "--db-port", QString::number(dbPort_),
                        "--rest",    QStringLiteral(MERIDALE_PLACES_REST)};
  if (data_ == Data::sample) arguments << "--sample";
  return arguments;
}

void LocalPlaces::start() {
  if (running_) return;
  if (keptFolder_.isEmpty()) {
    folder_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/meridale-places-XXXXXX");
    if (!folder_->isValid()) throw std::runtime_error("cannot make a temporary folder");
  }
  restPort_ = freePort(0);
  dbPort_ = freePort(restPort_);
  // Set before the first attempt: stop() does nothing while this is false, and a failed start must
  // still be cleaned up.
  running_ = true;
  // Suites start side by side: another may take a port between its choice here and the start
  // binding it. The start is then tried again on another port: the REST front's alone when the
  // database is up (it keeps its port), the database's when it could not start.
  for (int attempt = 1;; ++attempt) {
    try {
      run(startArguments());
      return;
    } catch (const std::runtime_error& failure) {
      const std::string_view why = failure.what();
      const bool frontPortTaken = why.find("is in use") != std::string_view::npos;
      const bool databaseDown = why.find("the database did not start") != std::string_view::npos;
      // At most three runs in all. When both messages appear, the database port is chosen after
      // the new front port, so the two still differ.
      if (attempt < 3 && (frontPortTaken || databaseDown)) {
        if (frontPortTaken) restPort_ = freePort(dbPort_);
        if (databaseDown) dbPort_ = freePort(restPort_);
        continue;
      }
      stop();
      throw;
    } catch (...) {
      stop();
      throw;
    }
  }
}

// Ports and key stay as they are, so restUrl() and conninfo() remain valid. Unlike start(), this
// makes a single attempt.
QString LocalPlaces::restart() {
  run({"stop", folderPath()});
  return run(startArguments());
}

void LocalPlaces::stop() {
  if (!running_) return;
  running_ = false;
  try {
    run({"stop", folderPath()});
  } catch (const std::exception&) {
    // Stopping is best effort; the temporary folder goes in any case.
  }
  // Comes after the script has run, which is given the folder's path. With a kept folder, folder_
  // is null and nothing is deleted.
  folder_.reset();
}

std::string LocalPlaces::restUrl() const {
  return "http://127.0.0.1:" + std::to_string(restPort_);
}

std::string LocalPlaces::conninfo() const {
  return "host=127.0.0.1 port=" + std::to_string(dbPort_) +
         " dbname=places user=postgres passfile=" + (folderPath() + "/pgpass").toStdString();
}

std::vector<LocalPlaces::Row> LocalPlaces::query(const std::string& sql,
                                                 const std::vector<std::string>& params) const {
  // Each call opens its own connection. PQfinish is due even when connecting failed, which the
  // deleter covers.
  const std::unique_ptr<PGconn, ConnectionDeleter> connection(PQconnectdb(conninfo().c_str()));
  if (PQstatus(connection.get()) != CONNECTION_OK) {
    throw std::runtime_error(std::string("cannot connect: ") + PQerrorMessage(connection.get()));
  }
  std::vector<const char*> values;
  for (const std::string& param : params) values.push_back(param.c_str());
  const std::unique_ptr<PGresult, ResultDeleter> result(
      PQexecParams(connection.get(), sql.c_str(), static_cast<int>(values.size()), nullptr,
                   values.data(), nullptr, nullptr, 0));
  const ExecStatusType status = PQresultStatus(result.get());
  // A statement that returns no rows ends as PGRES_COMMAND_OK and gives an empty vector.
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
    throw std::runtime_error(sql + ": " + PQresultErrorMessage(result.get()));
  }
  std::vector<Row> rows;
  for (int r = 0; r < PQntuples(result.get()); ++r) {
    Row row;
    for (int c = 0; c < PQnfields(result.get()); ++c) {
      // PQgetvalue gives an empty string for null too, so this check is what tells the two apart.
      if (PQgetisnull(result.get(), r, c)) {
        row.emplace_back();
      } else {
        row.emplace_back(PQgetvalue(result.get(), r, c));
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace meridale::testing
