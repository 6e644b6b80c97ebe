/*
 * Signs a user in with Google through the system browser and a short-lived HTTP listener on the
 * loopback address. signInOnline() starts the listener, opens the consent page and suspends;
 * serve() parses what the browser sends back, stores the code or error in the shared redirect_ and
 * emits redirectEnded() to resume it. The time limit ends the wait through the same signal. The
 * code is then exchanged for tokens, and only after that does the waiting browser get its page.
 * The listener and redirect_ must exist before the browser opens, since its answer needs both.
 */
#include "signin/desktop_google_sign_in.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <QCoroNetworkReply>
#include <QCoroSignal>

#include <services/timer_source.h>

#include "signin/loopback_request.h"
#include "signin_build_settings.h"

namespace meridale {
namespace {

// 32 random bytes give 44 base64 characters with one '=' of padding, so 43 URL-safe characters are
// left once it is dropped.
QByteArray randomToken() {
  QByteArray bytes(32, Qt::Uninitialized);
  QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
  return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Content-Length counts the bytes of the UTF-8 body, not its characters, so the body has to be
// encoded before it comes here.
QByteArray pageAnswer(int status, const char* reason, const QByteArray& body) {
  return "HTTP/1.1 " + QByteArray::number(status) + " " + reason +
         "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
         QByteArray::number(body.size()) +
         "\r\nConnection: close\r\nCache-Control: no-store\r\n\r\n" + body;
}

// The socket outlives the listener until its page is out; it deletes itself once closed.
void answer(QTcpSocket* socket, int status, const char* reason, const QByteArray& body) {
  socket->setParent(nullptr);
  socket->write(pageAnswer(status, reason, body));
  // Closes only after the pending bytes are written; the disconnected signal then triggers the
  // deleteLater() connected in signInOnline().
  socket->disconnectFromHost();
}

}  // namespace

GoogleSignInSettings GoogleSignInSettings::fromBuildSettings() {
  return GoogleSignInSettings{.clientId = build_settings::kGoogleOAuthClientId,
                              .clientSecret = build_settings::kGoogleOAuthClientSecret};
}

// One browser round trip: what came back, and the browser's connection still waiting for its
// page.
struct DesktopGoogleSignIn::Redirect {
  std::string state;
  // Set by the first redirect accepted or by the time limit, whichever comes first; the later one
  // then changes nothing here.
  bool ended = false;
  // At most one of code and error is set; both stay empty when the time ran out.
  std::optional<QString> code;
  std::optional<QString> error;
  // Becomes null by itself if the browser's socket is deleted before its page is written.
  QPointer<QTcpSocket> browser;
};

DesktopGoogleSignIn::DesktopGoogleSignIn(GoogleSignInSettings settings,
                                         std::shared_ptr<TimerSource> timers,
                                         OpenBrowser openBrowser, QObject* parent)
    : QObject(parent),
      settings_(std::move(settings)),
      timers_(std::move(timers)),
      openBrowser_(openBrowser ? std::move(openBrowser) : OpenBrowser([](const QUrl& url) {
        return QDesktopServices::openUrl(url);
      })),
      network_(new QNetworkAccessManager(this)) {}

// Defined here because deleting redirect_ needs the complete Redirect, which the header only
// declares.
DesktopGoogleSignIn::~DesktopGoogleSignIn() = default;

QByteArray DesktopGoogleSignIn::successPage() {
  return QByteArrayLiteral(
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Meridale</title><style>"
      "body{margin:0;min-height:100vh;display:flex;align-items:center;justify-content:center;"
      "background:#111111;font:14px system-ui,\"Segoe UI\",Roboto,sans-serif}"
      ".card{padding:40px 56px;border-radius:16px;text-align:center;color:#fff;font-weight:700;"
      "background:linear-gradient(to bottom,#1686E4 0%,#55AFEC 49%,#63B7EE 59%,#74C3F0 73%,"
      "#82CCF1 84%,#97D9F4 100%)}"
      "h1{margin:0;font-size:32px;font-weight:700}p{margin:8px 0 0}"
      "</style></head><body><div class=\"card\"><h1>Signed in</h1>"
      "<p>You can close this tab.</p></div></body></html>");
}

// The message may carry text from the redirect's query, so it is escaped: a '<' in it shows as
// text and opens no element.
QByteArray DesktopGoogleSignIn::errorPage(const QString& message) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Meridale</title><style>"
         "body{margin:0;min-height:100vh;display:flex;align-items:center;justify-content:center;"
         "background:#111111;font:14px system-ui,\"Segoe UI\",Roboto,sans-serif}"
         ".card{padding:40px 56px;border-radius:16px;text-align:center;color:#fff;"
         "background:#B3261E}h1{margin:0;font-size:32px;font-weight:700}p{margin:8px 0 0}"
         "</style></head><body><div class=\"card\"><h1>Not signed in</h1><p>" +
         message.toHtmlEscaped().toUtf8() + "</p></div></body></html>";
}

// The request may arrive in several pieces, so each readyRead adds to one buffer and parses it
// again from the start. The lambda holds buffer and handled as shared pointers, so they last
// beyond this call.
void DesktopGoogleSignIn::serve(QTcpSocket* socket, const std::string& state) {
  // The request line is all we need: "GET /?code=...&state=... HTTP/1.1".
  auto buffer = std::make_shared<QByteArray>();
  auto handled = std::make_shared<bool>(false);
  connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer, handled, state] {
    if (*handled) return;  // the rest of the headers of a request already answered
    buffer->append(socket->readAll());
    const LoopbackRequest request = readLoopbackRequest(*buffer);
    using Kind = LoopbackRequest::Kind;
    if (request.kind == Kind::incomplete) return;
    *handled = true;
    switch (request.kind) {
      case Kind::incomplete:
      case Kind::redirect:
        break;
      case Kind::tooLarge:
        answer(socket, 431, "Request Header Fields Too Large", errorPage("Request too large."));
        return;
      case Kind::notGet:
        answer(socket, 405, "Method Not Allowed", errorPage("Unexpected request."));
        return;
      case Kind::notRedirect:
        answer(socket, 404, "Not Found", errorPage("Nothing here."));  // a favicon, say
        return;
    }
    // A declined sign-in needs the right state as well. A request that comes after the round has
    // ended finds ended set or redirect_ empty and gets the 400 page too.
    if (!redirect_ || redirect_->ended || request.state.toStdString() != state) {
      // Not the answer to our request: whoever sent it gets nothing, and we keep waiting.
      answer(socket, 400, "Bad Request", errorPage("This sign-in link is not valid."));
      return;
    }
    redirect_->ended = true;
    if (request.error) {
      redirect_->error = request.error;
      answer(socket, 200, "OK",
             errorPage("Google did not sign you in (" + *redirect_->error + ")."));
    } else {
      redirect_->code = request.code;
      socket->setParent(nullptr);  // answered once the code is exchanged
      redirect_->browser = socket;
    }
    emit redirectEnded();
  });
}

// Gives an empty optional when the user declines or the time runs out, and throws when the sign-in
// cannot start or the code is refused. redirect_ marks a running browser wait, so a second call
// during it throws.
QCoro::Task<std::optional<GoogleCredentials>> DesktopGoogleSignIn::signInOnline() {
  if (redirect_) throw std::logic_error("A browser sign-in is already running");
  if (settings_.clientId.empty()) {
    throw std::runtime_error("Google sign-in is not configured in this build (no OAuth client id)");
  }
  auto server = std::make_unique<QTcpServer>();
  // The loopback address only: nothing on the network can reach the listener.
  bool listening = server->listen(QHostAddress::LocalHost, settings_.port);
  // Port 0 lets the system choose a free port; when it was already asked for there is nothing else
  // to try.
  if (!listening && settings_.anyFreePortWhenTaken && settings_.port != 0) {
    listening = server->listen(QHostAddress::LocalHost, 0);
  }
  if (!listening) {
    throw std::runtime_error(
        "Cannot listen for the sign-in on 127.0.0.1:" + std::to_string(settings_.port) + ": " +
        server->errorString().toStdString());
  }
  // Built from the port really bound, which differs from settings_.port after the fallback. The
  // exchange below has to send the same address again.
  const QString redirectUri = QStringLiteral("http://127.0.0.1:%1").arg(server->serverPort());
  const std::string state = randomToken().toStdString();
  // The verifier stays in this frame until the exchange; the browser gets only its SHA-256 hash.
  // The 32-byte digest gives 43 characters, as in randomToken().
  const QByteArray verifier = randomToken();
  const QByteArray challenge =
      QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
          .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);

  redirect_ = std::make_unique<Redirect>();
  redirect_->state = state;
  connect(server.get(), &QTcpServer::newConnection, this, [this, raw = server.get(), state] {
    // One signal can stand for several waiting connections, so the queue is emptied each time.
    while (QTcpSocket* socket = raw->nextPendingConnection()) {
      connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      serve(socket, state);
    }
  });

  QStringList scopes;
  for (const auto& scope : settings_.scopes) scopes << QString::fromStdString(scope);
  QUrl consent = settings_.authorizationEndpoint;
  QUrlQuery request;
  request.addQueryItem("client_id", QString::fromStdString(settings_.clientId));
  request.addQueryItem("redirect_uri", redirectUri);
  request.addQueryItem("response_type", "code");
  request.addQueryItem("scope", scopes.join(u' '));
  request.addQueryItem("state", QString::fromStdString(state));
  request.addQueryItem("code_challenge", QString::fromLatin1(challenge));
  request.addQueryItem("code_challenge_method", "S256");
  consent.setQuery(request);

  QPointer<DesktopGoogleSignIn> self(this);
  // A timeout sets ended but no code, so the resumed coroutine takes the same way out as for a
  // declined sign-in.
  std::shared_ptr<TimerHandle> limit = timers_->start(settings_.timeout, [self] {
    if (!self || !self->redirect_ || self->redirect_->ended) return;
    self->redirect_->ended = true;
    emit self->redirectEnded();
  });
  if (!openBrowser_(consent)) {
    // The timer and the round are both undone here: a redirect_ left behind would make the next
    // sign-in throw as already running.
    limit->cancel();
    redirect_.reset();
    throw std::runtime_error("Cannot open the browser for the sign-in");
  }
  co_await qCoro(this, &DesktopGoogleSignIn::redirectEnded);
  // The object may have been destroyed during the wait, so self is tested before the members are
  // touched.
  if (!self) co_return std::nullopt;
  limit->cancel();
  server->close();
  // Moved into the frame, which leaves redirect_ empty for the next sign-in while this one still
  // holds the browser's socket.
  std::unique_ptr<Redirect> redirect = std::move(redirect_);
  if (!redirect->code) co_return std::nullopt;  // declined, or the time ran out

  QNetworkRequest exchange(settings_.tokenEndpoint);
  exchange.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
  const QByteArray form =
      formEncoded({{"grant_type", "authorization_code"},
                   {"code", *redirect->code},
                   {"redirect_uri", redirectUri},
                   {"client_id", QString::fromStdString(settings_.clientId)},
                   {"client_secret", QString::fromStdString(settings_.clientSecret)},
                   {"code_verifier", QString::fromLatin1(verifier)}});
  std::unique_ptr<QNetworkReply> reply(network_->post(exchange, form));
  co_await reply.get();
  // A body that is not a JSON object gives an empty one, so bad JSON fails the token checks below.
  const QJsonObject tokens = QJsonDocument::fromJson(reply->readAll()).object();
  const bool ok = reply->error() == QNetworkReply::NoError && tokens.value("id_token").isString() &&
                  tokens.value("access_token").isString();
  if (redirect->browser) {
    // The browser learns the outcome only now that the code has been exchanged.
    answer(redirect->browser, 200, "OK",
           ok ? successPage() : errorPage("The sign-in could not be completed. Please try again."));
  }
  // An error code from the body is preferred: a 400 with invalid_grant in its "error" field ends
  // the message with invalid_grant. Without one, the network error text is used.
  if (!ok) {
    const QString reason = tokens.value("error").toString();
    throw std::runtime_error("The sign-in code was not accepted: " +
                             (reason.isEmpty() ? reply->errorString() : reason).toStdString());
  }
  co_return GoogleCredentials{.accessToken = tokens.value("access_token").toString().toStdString(),
                              .idToken = tokens.value("id_token").toString().toStdString()};
}

}  // namespace meridale
