/*
 * Drives the client end to end: each test but those for the default origin and plain URL building
 * sends real requests over loopback to a small in-process HTTP server. That server records what it
 * read and writes back the bytes the test's `respond` gives, while the client's coroutine and the
 * server's sockets share one thread's event loop. `capture` turns a coroutine's end into an
 * `Outcome`, and `run` pumps the loop until it is there. The tests then compare both sides: the
 * recorded request, and the value or error the caller sees.
 */
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <test_support/event_loop.h>

#include "core/services/server_api_client.h"

namespace meridale {
namespace {

// One request as the server read it.
struct Received {
  std::string method, target, body;
  std::map<std::string, std::string> headers;  // names lower-cased
};

// A bare HTTP/1.1 server on 127.0.0.1 that answers every request with `respond` (no answer
// when it gives none), so replies can be shaped byte for byte.
class RawHttpServer {
 public:
  std::function<std::optional<QByteArray>(const Received&)> respond;
  std::vector<Received> received;

  // Port 0 lets the system pick a free port, so `origin()` is right only once this constructor has
  // run.
  RawHttpServer() {
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      // One `newConnection` signal can stand for several waiting connections, so the queue is
      // drained each time.
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(&server_);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
      }
    });
  }
  QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
  void close() { server_.close(); }

 private:
  // Runs on every `readyRead` and may see a request in pieces. It adds to the socket's buffer and
  // returns early until the header block and the whole body are there.
  void read(QTcpSocket* socket) {
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    const auto end = buffer.indexOf("\r\n\r\n");
    if (end < 0) return;
    Received r;
    const auto lines = buffer.left(end).split('\n');
    // Splitting at '\n' leaves a '\r' on each line, which `trimmed` removes. `value(i)` gives an
    // empty string instead of failing when the request line has too few parts.
    const auto requestLine = lines[0].trimmed().split(' ');
    r.method = requestLine.value(0).toStdString();
    r.target = requestLine.value(1).toStdString();
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const auto colon = lines[i].indexOf(':');
      if (colon > 0)
        r.headers[lines[i].left(colon).trimmed().toLower().toStdString()] =
            lines[i].mid(colon + 1).trimmed().toStdString();
    }
    // A request without the header, such as a GET with no body, counts as length 0 and is complete
    // at the blank line.
    const qsizetype length =
        r.headers.count("content-length") ? std::stoll(r.headers["content-length"]) : 0;
    // The 4 is the blank-line separator. With `end` at 100 and a length of 7, nothing is handled
    // before 111 bytes have arrived.
    if (buffer.size() < end + 4 + length) return;
    r.body = buffer.mid(end + 4, length).toStdString();
    // `buffer` refers into this entry and dangles from here on, so the body has to be copied out
    // first.
    buffers_.erase(socket);
    // Recorded before answering, so a test can wait for a request's arrival even when it gets no
    // reply.
    received.push_back(r);
    if (auto answer = respond ? respond(r) : std::nullopt) {
      socket->write(*answer);
      // Closes only after the pending bytes are written, which keeps the promise of the
      // `Connection: close` header.
      socket->disconnectFromHost();
    }
  }

  QTcpServer server_;
  std::map<QTcpSocket*, QByteArray> buffers_;
};

// `statusLine` comes without its line end. An empty `contentType` leaves that header out
// altogether, as the 204 case needs.
QByteArray response(const QByteArray& statusLine, const QByteArray& body,
                    const QByteArray& contentType = "application/json") {
  QByteArray out = statusLine + "\r\n";
  if (!contentType.isEmpty()) out += "Content-Type: " + contentType + "\r\n";
  out += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
  return out + body;
}

// The outcome of one request, run to its end on the event loop.
struct Outcome {
  // Once `done` is true, exactly one of `value` and `error` is set; `capture` sets `done` last.
  std::optional<Json> value;
  std::exception_ptr error;
  bool done = false;

  // Rethrows the stored error to sort it by its dynamic type. A class derived from E matches too,
  // but comes back as a copy of its E part only. For any other error, or none, it records a
  // failure and throws, since there is no E to return.
  template <typename E>
  E errorAs() const {
    try {
      if (error) std::rethrow_exception(error);
    } catch (const E& e) {
      return e;
    } catch (const std::exception& e) {
      ADD_FAILURE() << "other error: " << e.what();
      throw;
    }
    ADD_FAILURE() << "no error; got " << (value ? value->dump() : "nothing");
    throw std::logic_error("no error");
  }
};

// Writes through `out`, which must outlive the returned task. Every exception is stored, so none
// escapes into the event loop.
QCoro::Task<> capture(QCoro::Task<Json> task, Outcome& out) {
  try {
    out.value = co_await std::move(task);
  } catch (...) {
    out.error = std::current_exception();
  }
  out.done = true;
}

Outcome run(QCoro::Task<Json> task) {
  Outcome out;
  auto runner = capture(std::move(task), out);
  // The limit turns a request that never ends into a failed test instead of a hang.
  EXPECT_TRUE(testing::waitUntil([&] { return out.done; }, std::chrono::seconds(20)));
  return out;
}

// Gives a provider that hands out the same token at each call; `nullopt` stands for having none.
ServerApiClient::TokenProvider tokenOf(std::optional<std::string> token) {
  return [token]() -> QCoro::Task<std::optional<std::string>> { co_return token; };
}

const std::string kToken = "secret-token-1234";

// Captures every log line of the process while alive, with the client's trace switched on.
class LogCapture {
 public:
  LogCapture() {
    // The list is static and outlives each instance, so lines of an earlier capture are dropped
    // here.
    lines().clear();
    QLoggingCategory::setFilterRules(QStringLiteral("meridale.server_api.debug=true"));
    previous_ = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& msg) { lines().push_back(msg); });
  }
  ~LogCapture() {
    qInstallMessageHandler(previous_);
    QLoggingCategory::setFilterRules(QString());
  }
  // Qt takes a plain function pointer as message handler, so the lambda can capture nothing and
  // has to reach its list through a static.
  static std::vector<QString>& lines() {
    static std::vector<QString> all;
    return all;
  }

 private:
  QtMessageHandler previous_;
};

class ServerApiClientTest : public ::testing::Test {
 protected:
  RawHttpServer server;
  // Must stay below `server`: members are built in order, and the client needs the port the server
  // is already listening on.
  ServerApiClient client{tokenOf(kToken), server.origin()};
};

TEST_F(ServerApiClientTest, PostsJsonWithBearerAndSandboxQuery) {
  LogCapture logs;
  server.respond = [](const Received&) {
    return response("HTTP/1.1 200 OK", R"({"ok":true,"n":2})");
  };
  const auto out = run(client.post("reminders/cancel", Json{{"reminderId", "r1"}}));
  ASSERT_TRUE(out.value) << "failed";
  // Compared as parsed JSON, so key order and spacing do not matter.
  EXPECT_EQ(*out.value, (Json{{"ok", true}, {"n", 2}}));

  ASSERT_EQ(server.received.size(), 1u);
  const Received& r = server.received[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, "/reminders/cancel?sandbox=false");
  EXPECT_EQ(r.headers.at("content-type"), "application/json");
  EXPECT_EQ(r.headers.at("accept"), "application/json");
  EXPECT_EQ(r.headers.at("authorization"), "Bearer " + kToken);
  EXPECT_EQ(Json::parse(r.body), (Json{{"reminderId", "r1"}}));

  // The trace must be this whole line, not just contain it. The loop after it checks the lines of
  // every logging category for the token.
  const QString trace = "POST " + server.origin() + "/reminders/cancel?sandbox=false";
  EXPECT_NE(std::find(logs.lines().begin(), logs.lines().end(), trace), logs.lines().end());
  for (const QString& line : logs.lines())
    EXPECT_FALSE(line.contains(QString::fromStdString(kToken))) << line.toStdString();
}

TEST_F(ServerApiClientTest, BuildUriReplacesTheQuery) {
  const std::pair<std::string, std::string> cases[] = {
      {"reminders/cancel", "/reminders/cancel?sandbox=false"},
      {"a/b?x=1", "/a/b?sandbox=false"},
      {"notifications/unregister", "/notifications/unregister?sandbox=false"},
  };
  for (const auto& [path, tail] : cases)
    EXPECT_EQ(client.buildUri(path).toString(), server.origin() + QString::fromStdString(tail));

  // The same rule on the wire: the caller's `x=1` is dropped, not merged with the sandbox flag.
  server.respond = [](const Received&) { return response("HTTP/1.1 200 OK", "{}"); };
  run(client.post("a/b?x=1", Json::object()));
  ASSERT_EQ(server.received.size(), 1u);
  EXPECT_EQ(server.received[0].target, "/a/b?sandbox=false");
}

TEST_F(ServerApiClientTest, NoTokenNoTraffic) {
  // Absent, empty and blank tokens all count as no token, and the request fails before anything is
  // sent.
  for (const std::optional<std::string>& token :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("   ")}) {
    ServerApiClient anonymous(tokenOf(token), server.origin());
    const auto out = run(anonymous.post("reminders/cancel", Json::object()));
    EXPECT_STREQ(out.errorAs<std::logic_error>().what(),
                 "Authentication token is required for this request.");
  }
  EXPECT_TRUE(server.received.empty());
}

TEST_F(ServerApiClientTest, StatusOutside2xx) {
  struct Case {
    QByteArray reply;
    std::int64_t status;
    std::string reason, body;
  };
  // An empty reason phrase becomes "Request failed". The Latin-1 byte E9 must arrive as UTF-8 é,
  // so the charset of the reply is honoured for error bodies too. A 302 without a Location is an
  // error like the others.
  const Case cases[] = {
      {response("HTTP/1.1 404 ", "no such thing", "text/plain"), 404, "Request failed",
       "no such thing"},
      {response("HTTP/1.1 500 Internal Server Error", R"({"error":"x"})"), 500,
       "Internal Server Error", R"({"error":"x"})"},
      {response("HTTP/1.1 400 Bad Request", "caf\xE9", "text/plain; charset=iso-8859-1"), 400,
       "Bad Request", "caf\u00e9"},
      {response("HTTP/1.1 302 Found", ""), 302, "Found", ""},
  };
  for (const auto& c : cases) {
    server.respond = [&](const Received&) { return c.reply; };
    const auto e = run(client.post("x", Json::object())).errorAs<HttpResponseException>();
    EXPECT_EQ(e.statusCode(), c.status);
    EXPECT_EQ(e.reason(), c.reason);
    EXPECT_EQ(e.responseBody(), c.body);
  }
}

TEST_F(ServerApiClientTest, TokenEchoedByTheServerStaysOutOfTheErrorText) {
  server.respond = [](const Received& r) {
    return response("HTTP/1.1 401 Unauthorized",
                    "bad " + QByteArray::fromStdString(r.headers.at("authorization")),
                    "text/plain");
  };
  const auto e = run(client.post("x", Json::object())).errorAs<HttpResponseException>();
  // The body keeps the token as the server sent it; only `what()` redacts it. Text meant for logs
  // should therefore come from `what()`.
  EXPECT_EQ(e.responseBody(), "bad Bearer " + kToken);
  EXPECT_EQ(std::string(e.what()),
            "HttpResponseException(401, Unauthorized, bad Bearer [redacted])");
}

TEST_F(ServerApiClientTest, SuccessBodies) {
  // No body and no content type: success still yields an object, the empty one.
  server.respond = [](const Received&) { return response("HTTP/1.1 204 No Content", "", ""); };
  auto out = run(client.post("x", Json::object()));
  ASSERT_TRUE(out.value);
  EXPECT_EQ(*out.value, Json::object());

  server.respond = [](const Received&) {
    // The literal is split because a hex escape takes all hex digits that follow, and the b and e
    // of "benhavn" would join F8.
    return response("HTTP/1.1 200 OK",
                    "{\"city\":\"K\xF8"
                    "benhavn\"}",
                    "application/json; charset=latin1");
  };
  out = run(client.post("x", Json::object()));
  ASSERT_TRUE(out.value);
  EXPECT_EQ(out.value->at("city"), "K\u00f8benhavn");

  server.respond = [](const Received&) { return response("HTTP/1.1 200 OK", "not json"); };
  run(client.post("x", Json::object())).errorAs<Json::parse_error>();

  // Valid JSON that is not an object is refused with a different error than text that does not
  // parse.
  server.respond = [](const Received&) { return response("HTTP/1.1 200 OK", "[1,2]"); };
  run(client.post("x", Json::object())).errorAs<Json::type_error>();
}

TEST_F(ServerApiClientTest, TimesOutWithAClearError) {
  server.respond = [](const Received&) { return std::nullopt; };  // never answers
  const auto e = run(client.post("slow", Json::object(), std::chrono::milliseconds(200)))
                     .errorAs<HttpTimeoutException>();
  EXPECT_EQ(std::string(e.what()), "POST " + server.origin().toStdString() +
                                       "/slow?sandbox=false had no answer within 200 ms");
}

TEST_F(ServerApiClientTest, TransportFailure) {
  // Read before closing, as a server that has stopped listening reports port 0.
  const QString origin = server.origin();
  server.close();
  ServerApiClient nowhere(tokenOf(kToken), origin);
  const auto out = run(nowhere.post("x", Json::object()));
  EXPECT_EQ(out.errorAs<HttpClientException>().url(), origin.toStdString() + "/x?sandbox=false");
  // `errorAs` returned a copy of the base part, so the stored exception is rethrown to learn its
  // real type. It cannot be null here, because `errorAs` would have thrown already.
  const bool timedOut = [&] {
    try {
      std::rethrow_exception(out.error);
    } catch (const HttpTimeoutException&) {
      return true;
    } catch (...) {
      return false;
    }
  }();
  EXPECT_FALSE(timedOut) << "refused is not a time-out";
}

TEST_F(ServerApiClientTest, DisposeClosesTheClient) {
  server.respond = [](const Received&) { return std::nullopt; };
  Outcome inFlight;
  // Uses `capture` directly, since `run` would block until the end and `dispose` has to come while
  // the request is open.
  auto runner = capture(client.post("slow", Json::object()), inFlight);
  // Waiting for arrival makes sure `dispose` meets a request already under way, not one still to
  // be sent.
  ASSERT_TRUE(testing::waitUntil([&] { return !server.received.empty(); }));
  client.dispose();
  ASSERT_TRUE(testing::waitUntil([&] { return inFlight.done; }));
  EXPECT_STREQ(inFlight.errorAs<HttpClientException>().what(),
               "HTTP request failed. Client is already closed.");

  const auto later = run(client.post("x", Json::object()));
  EXPECT_STREQ(later.errorAs<HttpClientException>().what(),
               "HTTP request failed. Client is already closed.");
  // Still the one slow request: the later one failed without reaching the server.
  EXPECT_EQ(server.received.size(), 1u);
}

TEST_F(ServerApiClientTest, RequestStepMethods) {
  server.respond = [](const Received&) { return response("HTTP/1.1 200 OK", "{}"); };
  // The method name is upper-cased, and a GET drops the body it is given, while the PATCH below
  // sends its own.
  run(client.makeRequest("get", "x", Json{{"ignored", 1}}));
  ASSERT_EQ(server.received.size(), 1u);
  EXPECT_EQ(server.received[0].method, "GET");
  EXPECT_EQ(server.received[0].body, "");

  run(client.makeRequest("patch", "x", Json{{"a", 1}}));
  EXPECT_EQ(server.received.at(1).method, "PATCH");
  EXPECT_EQ(server.received.at(1).body, R"({"a":1})");

  // The refusal names the method in its upper-cased form.
  const auto out = run(client.makeRequest("connect", "x", Json::object()));
  EXPECT_STREQ(out.errorAs<std::invalid_argument>().what(), "Unsupported HTTP method: CONNECT");
}

TEST(ServerApiClientBuildTest, DefaultOriginIsABuildSetting) {
  ServerApiClient client(tokenOf(kToken));
  EXPECT_EQ(client.baseUrl(), ServerApiClient::defaultBaseUrl());
  EXPECT_FALSE(client.baseUrl().isEmpty());
  // Paths are given without a leading slash and `buildUri` puts one in, so a slash at the end here
  // would be doubled.
  EXPECT_FALSE(client.baseUrl().endsWith(u'/'));
  EXPECT_FALSE(client.sandbox());
  // A service given no origin of its own talks to the build's.
  EXPECT_EQ(ServerApiClient(nullptr, QString()).baseUrl(), ServerApiClient::defaultBaseUrl());
}

}  // namespace
}  // namespace meridale
