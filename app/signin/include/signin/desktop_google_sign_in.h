#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QNetworkAccessManager;
class QTcpServer;
class QTcpSocket;

namespace meridale {

class TimerSource;

// How the desktop sign-in with Google runs.
struct GoogleSignInSettings {
  // A desktop OAuth client registered with Google (build settings).
  std::string clientId;
  std::string clientSecret;
  std::vector<std::string> scopes{"openid", "email", "profile"};
  // The loopback port the browser is sent back to; 0 takes any free port.
  quint16 port = 8000;
  // When the port is taken, listen on any free one: Google's desktop clients accept any
  // loopback port, so a busy 8000 need not stop the sign-in.
  bool anyFreePortWhenTaken = true;
  std::chrono::seconds timeout{300};
  QUrl authorizationEndpoint{QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth")};
  QUrl tokenEndpoint{QStringLiteral("https://oauth2.googleapis.com/token")};

  // The client the program was built with.
  static GoogleSignInSettings fromBuildSettings();
};

struct GoogleCredentials {
  std::string accessToken;
  std::string idToken;
};

// Google's sign-in in the system browser: the consent page opens there and the browser comes
// back to a one-shot listener on 127.0.0.1 with a code, which is exchanged for tokens. The
// request carries a random `state` (a redirect without it is refused) and a PKCE challenge,
// so a code caught by another program on this machine is useless without our verifier. No
// token is stored: every sign-in goes through the browser.
class DesktopGoogleSignIn : public QObject {
  Q_OBJECT

 public:
  using OpenBrowser = std::function<bool(const QUrl& url)>;

  DesktopGoogleSignIn(GoogleSignInSettings settings, std::shared_ptr<TimerSource> timers,
                      OpenBrowser openBrowser = {}, QObject* parent = nullptr);
  ~DesktopGoogleSignIn() override;

  const GoogleSignInSettings& settings() const { return settings_; }

  // The tokens, or none when the user declined or did not finish within the time-out. Fails
  // when the listener cannot start, the browser cannot be opened or the code exchange fails.
  QCoro::Task<std::optional<GoogleCredentials>> signInOnline();

  // The pages the browser shows after it came back.
  static QByteArray successPage();
  static QByteArray errorPage(const QString& message);

 signals:
  // Internal: the browser came back, declined, or the time ran out.
  void redirectEnded();

 private:
  struct Redirect;
  void serve(QTcpSocket* socket, const std::string& state);

  GoogleSignInSettings settings_;
  std::shared_ptr<TimerSource> timers_;
  OpenBrowser openBrowser_;
  QNetworkAccessManager* network_;
  std::unique_ptr<Redirect> redirect_;
};

}  // namespace meridale
