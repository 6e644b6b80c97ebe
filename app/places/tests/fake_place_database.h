/*
 * Plays the Supabase endpoint for tests with a small HTTP server on a free local port. A test sets
 * the reply for a procedure in answers, points a client at url() and afterwards reads what arrived
 * from calls. Requests are handled by the event loop, so it has to run while a search is awaited.
 * The class also provides two sample rows, both named London.
 */
#pragma once

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QUrlQuery>

#include <map>
#include <string>
#include <vector>

#include <records/json.h>

namespace meridale::testing {

// A stand-in of the hosted database on 127.0.0.1: records every procedure call and answers
// with the rows set for that procedure (an empty list otherwise).
class FakePlaceDatabase {
 public:
  // One received request; body stays null when the request had none.
  struct Call {
    std::string method;
    std::string procedure;
    std::map<std::string, std::string> query;
    Json body;
    std::string apikey;
    std::string authorization;
  };

  struct Answer {
    Json body = Json::array();
    QHttpServerResponse::StatusCode status = QHttpServerResponse::StatusCode::Ok;
  };

  FakePlaceDatabase() {
    // The argument matches a single path segment, so a procedure name containing a slash would not
    // reach answer.
    server_.route("/rest/v1/rpc/<arg>",
                  [this](const QString& procedure, const QHttpServerRequest& request) {
                    return answer(procedure.toStdString(), request);
                  });
    // Port 0 lets the system choose a free port, which url() then reports, so several fakes can
    // run side by side.
    port_ = server_.listen(QHostAddress::LocalHost, 0);
  }

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  std::vector<Call> calls;
  std::map<std::string, Answer> answers;

  // The country stands under cou_name_en here and under country in londonOntario, so a reply with
  // both rows covers the two spellings.
  static Json london() {
    return {{"geoname_id", 2643743},
            {"name", "London"},
            {"cou_name_en", "United Kingdom"},
            {"country_code", "GB"},
            {"latitude", 51.50853},
            {"longitude", -0.12574},
            {"timezone", "Europe/London"},
            {"intermediate_names", {"England"}},
            {"alternate_names", {"Londres", "Londra"}}};
  }
  static Json londonOntario() {
    return {{"geoname_id", 6058560},
            {"name", "London"},
            {"country", "Canada"},
            {"country_code", "CA"},
            {"latitude", 42.98339},
            {"longitude", -81.23304},
            {"timezone", "America/Toronto"},
            {"intermediate_names", {"Ontario"}},
            {"alternate_names", Json::array()}};
  }

 private:
  QHttpServerResponse answer(const std::string& procedure, const QHttpServerRequest& request) {
    Call call;
    call.method = request.method() == QHttpServerRequest::Method::Get    ? "GET"
                  : request.method() == QHttpServerRequest::Method::Post ? "POST"
                                                                         : "OTHER";
    call.procedure = procedure;
    // Values are stored decoded, and a repeated name keeps its last value because query is a map.
    for (const auto& [name, value] : request.query().queryItems(QUrl::FullyDecoded))
      call.query[name.toStdString()] = value.toStdString();
    // A GET has no body, and parsing empty text would throw.
    if (!request.body().isEmpty()) call.body = Json::parse(request.body().toStdString());
    call.apikey = request.value("apikey").toStdString();
    call.authorization = request.value("Authorization").toStdString();
    // Recorded before the reply is looked up, so calls answered with an error status are counted
    // too.
    calls.push_back(std::move(call));

    const auto found = answers.find(procedure);
    const Answer reply = found == answers.end() ? Answer{} : found->second;
    return QHttpServerResponse("application/json", QByteArray::fromStdString(reply.body.dump()),
                               reply.status);
  }

  QHttpServer server_;
  quint16 port_ = 0;
};

}  // namespace meridale::testing
