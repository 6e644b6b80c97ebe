/*
 * Keeps one user's session with the identity service over HTTP. Sign-in methods send a request,
 * have the answer checked by interpret and end in adoptSignIn, which fetches the user record and
 * hands tokens and user to setSession. setSession and restoreSession are where tokens_ and user_
 * change, and both also re-arm the refresh timer and signal listeners. The network work runs in
 * coroutines, so the session may change or the client be destroyed while one waits; the QPointer
 * and uid checks after a co_await catch this.
 */
#include "firebase/firebase_auth.h"

#include <tazel_logger/tazel_logger.h>
#include <QCoroFuture>
#include <QNetworkAccessManager>
#include <QPromise>

#include <algorithm>
#include <limits>

#include "firebase/id_token.h"
#include "http_call.h"

namespace meridale {

// ---- FirebaseAuth ----

namespace {

// Wait before the next attempt when a background refresh failed but the session is still there.
constexpr std::chrono::minutes kRefreshRetry{1};

// Accepts a number or a decimal string, so 3600 and "3600" both give 3600. A missing key, or text
// such as "12x", gives none, and expiryOf is then called without a lifetime.
std::optional<std::int64_t> seconds(const Json& answer, const char* key) {
  const auto it = answer.find(key);
  if (it == answer.end()) return std::nullopt;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_string()) {
    bool ok = false;
    const auto value = QString::fromStdString(it->get<std::string>()).toLongLong(&ok);
    if (ok) return value;
  }
  return std::nullopt;
}

// A missing key and a value of another type both give an empty string, so callers have a single
// case to test.
std::string stringOf(const Json& answer, const char* key) {
  const auto it = answer.find(key);
  return it != answer.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The service's answer as JSON, or the typed error it stands for.
Json interpret(const detail::HttpResult& result) {
  if (!result.answered())
    throw AuthException("network-request-failed", result.errorString.toStdString());
  // The last argument turns parse exceptions off. A malformed body becomes a discarded value that
  // is not an object, so an HTML page with status 502 ends as "internal-error" below instead of as
  // a parse exception.
  Json json = Json::parse(result.body.begin(), result.body.end(), nullptr, false);
  if (result.status >= 400) {
    if (json.is_object() && json.contains("error") && json["error"].is_object()) {
      const Json& error = json["error"];
      if (error.contains("message") && error["message"].is_string())
        throw AuthException::fromServerMessage(error["message"].get<std::string>());
    }
    throw AuthException("internal-error",
                        "The service answered with HTTP status " + std::to_string(result.status));
  }
  if (!json.is_object())
    throw AuthException("internal-error", "The service's answer is not a JSON object");
  return json;
}

// "no-current-user" is left out because requireUser raises it locally when there is no session; it
// says nothing about the service having ended one.
bool sessionGone(const AuthException& error) {
  return error.endsSession() && error.code() != "no-current-user";
}

// A QPointer turns null when its object is destroyed. The pointer has to be a local of the
// coroutine, taken before the wait, because reading a member of a destroyed client would already
// be invalid.
void ensureAlive(const QPointer<FirebaseAuth>& self) {
  if (!self) throw AuthException("internal-error", "The authentication client was destroyed");
}

}  // namespace

FirebaseAuth::FirebaseAuth(FirebaseOptions options, std::shared_ptr<SessionStore> sessionStore,
                           const Clock& clock, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      sessionStore_(std::move(sessionStore)),
      clock_(clock),
      network_(new QNetworkAccessManager(this)) {
  // Single shot, because the delay depends on the current token's expiry and scheduleRefresh sets
  // it anew for each session.
  refreshTimer_.setSingleShot(true);
  connect(&refreshTimer_, &QTimer::timeout, this, [this] { refreshInBackground(); });
}

FirebaseAuth::~FirebaseAuth() = default;

// Callers dereference user_ and tokens_ right after this check, so both must be set. The check
// holds only until the next co_await, after which the user may have signed out.
void FirebaseAuth::requireUser(const char* method) const {
  if (!user_ || !tokens_)
    throw AuthException("no-current-user", std::string(method) + " needs a signed-in user");
}

// The arguments are taken by value so that they live in the coroutine's own frame while the
// request runs.
QCoro::Task<Json> FirebaseAuth::callIdentityToolkit(QString method, Json body) {
  QNetworkRequest request(options_.identityToolkitUrl(method));
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  const auto result = co_await detail::sendRequest(*network_, request, "POST",
                                                   QByteArray::fromStdString(body.dump()));
  co_return interpret(result);
}

QCoro::Task<FirebaseAuth::Tokens> FirebaseAuth::exchangeRefreshToken(std::string refreshToken) {
  QNetworkRequest request(options_.secureTokenUrl());
  request.setHeader(QNetworkRequest::ContentTypeHeader,
                    QStringLiteral("application/x-www-form-urlencoded"));
  // The token is percent-encoded because "+" and "&" have a meaning of their own in form data:
  // "a+b" is sent as "a%2Bb".
  const QByteArray form = "grant_type=refresh_token&refresh_token=" +
                          QUrl::toPercentEncoding(QString::fromStdString(refreshToken));
  const auto result = co_await detail::sendRequest(*network_, request, "POST", form);
  const Json answer = interpret(result);
  Tokens tokens{.idToken = stringOf(answer, "id_token"),
                .refreshToken = stringOf(answer, "refresh_token")};
  if (tokens.idToken.empty())
    throw AuthException("internal-error", "The token exchange gave no ID token");
  // An answer without a new refresh token means the one just used stays in force; without this
  // line the session would lose its means of renewal.
  if (tokens.refreshToken.empty()) tokens.refreshToken = std::move(refreshToken);
  tokens.expiresAt =
      id_token::expiryOf(tokens.idToken, seconds(answer, "expires_in"), clock_.now());
  co_return tokens;
}

// Fetches the record of the user the ID token belongs to. An absent or empty "users" list is
// reported as "user-not-found", and a record that cannot be decoded becomes an AuthException, the
// type callers such as reload catch.
QCoro::Task<AuthUser> FirebaseAuth::lookup(std::string idToken) {
  Json body = Json{{"idToken", idToken}};
  const Json answer = co_await callIdentityToolkit(QStringLiteral("lookup"), std::move(body));
  const auto users = answer.find("users");
  if (users == answer.end() || !users->is_array() || users->empty())
    throw AuthException("user-not-found", "The service knows no such user");
  try {
    co_return AuthUser::fromLookup(users->front());
  } catch (const DecodingError& error) {
    throw AuthException("internal-error", error.what());
  }
}

// Common last step of signing in, linking and re-authenticating. The answer must hold both tokens,
// and isNewUser is read from it, false when absent.
QCoro::Task<UserCredential> FirebaseAuth::adoptSignIn(Json answer, std::string providerId) {
  QPointer<FirebaseAuth> self(this);
  Tokens tokens{.idToken = stringOf(answer, "idToken"),
                .refreshToken = stringOf(answer, "refreshToken")};
  if (tokens.idToken.empty() || tokens.refreshToken.empty())
    throw AuthException("internal-error", "The service's answer holds no session");
  tokens.expiresAt = id_token::expiryOf(tokens.idToken, seconds(answer, "expiresIn"), clock_.now());
  // The session is untouched until this lookup succeeds, so a failure leaves any earlier user
  // signed in with the earlier tokens.
  AuthUser user = co_await lookup(tokens.idToken);
  ensureAlive(self);
  const bool isNewUser = answer.value("isNewUser", false);
  // After this wait only locals are used, so the client may be gone by then without harm.
  co_await setSession(tokens, user);
  TazelLogger::info<FirebaseAuth>(
      "Signed in",
      {.data = Json{{"uid", user.uid}, {"provider", providerId}}, .method = "adoptSignIn"});
  co_return UserCredential{
      .user = std::move(user), .providerId = std::move(providerId), .isNewUser = isNewUser};
}

// Replaces the session as a whole; two empty values sign out. The order matters: members first,
// then the timer, then the store, and signals last, so listeners already find the new state in
// memory and in the store.
QCoro::Task<void> FirebaseAuth::setSession(std::optional<Tokens> tokens,
                                           std::optional<AuthUser> user) {
  const auto previous = user_;
  // A refreshed token counts as new even when the text is the same (same issue second).
  const auto key = [](const std::optional<Tokens>& t) {
    // No session maps to an empty text and the zero time point. Signing out therefore changes the
    // key, while reload, which passes the current tokens, leaves it equal and causes no
    // idTokenChanged.
    return t ? std::make_pair(t->idToken, t->expiresAt)
             : std::make_pair(std::string(), TimePoint{});
  };
  const bool tokenChanged = key(tokens) != key(tokens_);
  tokens_ = std::move(tokens);
  user_ = std::move(user);
  scheduleRefresh();
  QPointer<FirebaseAuth> self(this);
  co_await persist();
  // A client destroyed during the write has nobody left to signal, and publish would touch its
  // members.
  if (!self) co_return;
  publish(previous);
  if (tokenChanged) emit idTokenChanged();
}

// Writes the current session, or removes the stored one when tokens or user are missing. The local
// copy of the pointer keeps the store alive for the whole wait, even if the client goes away.
QCoro::Task<void> FirebaseAuth::persist() {
  auto store = sessionStore_;
  if (!store) co_return;
  if (tokens_ && user_) {
    Json session = Json::object();
    session["refreshToken"] = tokens_->refreshToken;
    session["idToken"] = tokens_->idToken;
    // restoreSession reads this count back as milliseconds, so TimePoint has to tick in
    // milliseconds for the two to agree.
    session["expiresAt"] = tokens_->expiresAt.time_since_epoch().count();
    session["user"] = user_->toJson();
    co_await store->write(session.dump());
  } else {
    co_await store->remove();
  }
}

// Compares the user before and after a change. A new display name under the same uid emits only
// userChanged; signing in, signing out or switching accounts emits authStateChanged first and then
// userChanged.
void FirebaseAuth::publish(const std::optional<AuthUser>& previous) {
  const auto uidOf = [](const std::optional<AuthUser>& user) {
    return user ? std::optional<std::string>(user->uid) : std::nullopt;
  };
  if (uidOf(previous) != uidOf(user_)) emit authStateChanged(user_);
  if (previous != user_) emit userChanged(user_);
}

// Stops the old timer before the check, so no refresh stays planned after signing out.
void FirebaseAuth::scheduleRefresh() {
  refreshTimer_.stop();
  if (!tokens_) return;
  const auto delay = id_token::refreshDelay(tokens_->expiresAt, clock_.now());
  // QTimer takes its delay as an int of milliseconds, so a longer one is cut to 2147483647, about
  // 24.8 days, instead of overflowing in the cast.
  refreshTimer_.start(
      static_cast<int>(std::min<std::int64_t>(delay.count(), std::numeric_limits<int>::max())));
}

// Started by the timer, with no caller waiting for its result, so failures end in the log here.
// The refresh is forced because the token may still count as valid when the timer fires.
QCoro::Task<void> FirebaseAuth::refreshInBackground() {
  QPointer<FirebaseAuth> self(this);
  try {
    co_await getIdToken(/*forceRefresh=*/true);
  } catch (const AuthException& error) {
    if (!self) co_return;
    TazelLogger::warning<FirebaseAuth>(
        "Background token refresh failed",
        {.data = Json{{"code", error.code()}}, .method = "refreshInBackground"});
    // If the service ended the session, getIdToken has already cleared tokens_ and no retry
    // follows. An active timer means a newer session has planned its own refresh. After a plain
    // network failure neither holds, and the next attempt comes in 60000 milliseconds.
    if (tokens_ && !refreshTimer_.isActive())
      refreshTimer_.start(static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(kRefreshRetry).count()));
  } catch (const std::exception& error) {
    TazelLogger::error<FirebaseAuth>(
        "Background token refresh failed",
        {.error = LogError::of(error), .method = "refreshInBackground"});
  }
}

// Signs out locally for errors that end the session; others, such as a network failure, leave it
// alone. The error is held by reference across the wait, so callers pass one stored in their own
// frame and rethrow it afterwards.
QCoro::Task<void> FirebaseAuth::signOutIfSessionGone(const AuthException& error) {
  if (!sessionGone(error) || !user_) co_return;
  TazelLogger::warning<FirebaseAuth>(
      "The session is no longer valid; signing out locally",
      {.data = Json{{"code", error.code()}}, .method = "signOutIfSessionGone"});
  co_await setSession(std::nullopt, std::nullopt);
}

// Brings back the session persist wrote, without asking the service. It sets the members itself
// instead of calling setSession, which would write the same entry to the store again.
QCoro::Task<void> FirebaseAuth::restoreSession() {
  QPointer<FirebaseAuth> self(this);
  auto store = sessionStore_;
  if (!store) co_return;
  const auto stored = co_await store->read();
  // Nothing stored is the normal case for a signed-out user and leaves the state as it is.
  if (!self || !stored) co_return;
  std::optional<Tokens> tokens;
  std::optional<AuthUser> user;
  try {
    const Json session = Json::parse(*stored);
    const JsonReader reader(session, "Session");
    tokens = Tokens{.idToken = reader.string("idToken"),
                    .refreshToken = reader.string("refreshToken"),
                    .expiresAt = TimePoint(std::chrono::milliseconds(reader.integer("expiresAt")))};
    user = reader.object<AuthUser>("user", &AuthUser::fromJson);
  } catch (const std::exception& error) {
    // An unreadable entry is dropped; the user signs in again.
    TazelLogger::warning<FirebaseAuth>(
        "Stored session unreadable; discarding it",
        {.data = Json{{"error", LogError::of(error).type}}, .method = "restoreSession"});
  }
  // The tokens may already be filled when decoding the user fails, so both are checked. Half a
  // session is never adopted, and the entry is removed so that the next start does not stumble
  // over it.
  if (!tokens || !user) {
    co_await store->remove();
    co_return;
  }
  const auto previous = user_;
  tokens_ = std::move(tokens);
  user_ = std::move(user);
  scheduleRefresh();
  TazelLogger::info<FirebaseAuth>("Session restored",
                                  {.data = Json{{"uid", user_->uid}}, .method = "restoreSession"});
  // The members are set and the refresh is planned before any listener runs.
  publish(previous);
  emit idTokenChanged();
}

// Shared by the caller running a refresh and those waiting for it. The promise only tells that the
// refresh has ended; the outcome is in idToken or error, one of which is filled before the promise
// finishes.
struct FirebaseAuth::PendingRefresh {
  QPromise<void> promise;
  std::optional<std::string> idToken;
  std::optional<AuthException> error;
};

// Returns the current token while it is fresh enough, joins a refresh already under way, or starts
// one. Even a forced call joins a running refresh, since that one brings a new token anyway.
QCoro::Task<std::string> FirebaseAuth::getIdToken(bool forceRefresh) {
  QPointer<FirebaseAuth> self(this);
  requireUser("getIdToken");
  if (!forceRefresh && !id_token::needsRefresh(tokens_->expiresAt, clock_.now()))
    co_return std::string(tokens_->idToken);  // a copy: co_return would move from the member
  if (refreshing_) {
    // One refresh serves every caller that asks while it runs.
    const auto flight = refreshing_;
    // The local flight pointer keeps the outcome readable after the refreshing caller has cleared
    // refreshing_.
    auto finished = flight->promise.future();
    co_await finished;
    ensureAlive(self);
    if (flight->error) throw *flight->error;
    co_return std::string(*flight->idToken);
  }
  const auto flight = std::make_shared<PendingRefresh>();
  flight->promise.start();
  // There is no wait between the test of refreshing_ and this assignment, so two callers on the
  // client's thread cannot both start a refresh.
  refreshing_ = flight;
  // Waiting callers are released however this refresh ends.
  struct Release {
    std::shared_ptr<PendingRefresh> flight;
    QPointer<FirebaseAuth> auth;
    // Runs on return and on exception alike. The outcome is filled and the slot cleared before
    // finish(), so a released caller always finds a result, and a later call does not join a
    // refresh that is over.
    ~Release() {
      if (!flight->idToken && !flight->error)
        flight->error = AuthException("internal-error", "The token refresh was abandoned");
      if (auth && auth->refreshing_ == flight) auth->refreshing_.reset();
      flight->promise.finish();
    }
  } release{flight, self};
  // Remembers whose token is being refreshed, for the comparison after the wait.
  const std::string uid = user_->uid;
  // C++ does not allow co_await inside a catch handler, so the error is carried out of it before
  // signOutIfSessionGone is awaited.
  std::optional<AuthException> failure;
  std::optional<Tokens> fresh;
  try {
    fresh = co_await exchangeRefreshToken(tokens_->refreshToken);
  } catch (const AuthException& error) {
    failure = error;
  }
  ensureAlive(self);
  if (failure) {
    // Set before the sign-out, so waiting callers receive the service's error and not the
    // "abandoned" one from Release.
    flight->error = failure;
    co_await signOutIfSessionGone(*failure);
    throw *failure;
  }
  // If "A" signs out and "B" signs in during the exchange, the fresh tokens still belong to "A".
  // They are dropped, and the session of "B" stays as it is.
  if (!user_ || user_->uid != uid) {
    flight->error =
        AuthException("no-current-user", "The user signed out during the token refresh");
    throw *flight->error;
  }
  flight->idToken = fresh->idToken;
  // The user is passed on unchanged, so this normally emits idTokenChanged alone.
  co_await setSession(*fresh, user_);
  co_return std::string(*flight->idToken);
}

// An existing anonymous user is returned as is, without a request; a second sign-up would make
// another account and abandon the first.
QCoro::Task<UserCredential> FirebaseAuth::signInAnonymously() {
  if (user_ && user_->isAnonymous)
    co_return UserCredential{.user = *user_, .providerId = "anonymous", .isNewUser = false};
  Json body = Json{{"returnSecureToken", true}};
  Json answer = co_await callIdentityToolkit(QStringLiteral("signUp"), std::move(body));
  // signUp creates an account, so the flag adoptSignIn looks for is set here.
  answer["isNewUser"] = true;
  co_return co_await adoptSignIn(std::move(answer), "anonymous");
}

// Uses the same "signUp" method as the anonymous sign-in; the e-mail and password in the body make
// the difference.
QCoro::Task<UserCredential> FirebaseAuth::createUserWithEmailAndPassword(std::string email,
                                                                         std::string password) {
  Json body = Json{{"email", email}, {"password", password}, {"returnSecureToken", true}};
  Json answer = co_await callIdentityToolkit(QStringLiteral("signUp"), std::move(body));
  answer["isNewUser"] = true;
  co_return co_await adoptSignIn(std::move(answer), EmailAuthProvider::kProviderId);
}

QCoro::Task<UserCredential> FirebaseAuth::signInWithEmailAndPassword(std::string email,
                                                                     std::string password) {
  Json body = Json{{"email", email}, {"password", password}, {"returnSecureToken", true}};
  Json answer = co_await callIdentityToolkit(QStringLiteral("signInWithPassword"), std::move(body));
  co_return co_await adoptSignIn(std::move(answer), EmailAuthProvider::kProviderId);
}

// The provider's tokens travel as form data inside one JSON string. Empty values are skipped: ID
// token "t" with provider "google.com" and nothing else gives "id_token=t&providerId=google.com".
Json FirebaseAuth::idpRequest(const AuthCredential& credential) const {
  QByteArray postBody;
  const auto add = [&postBody](const char* key, const std::string& value) {
    if (value.empty()) return;
    if (!postBody.isEmpty()) postBody += '&';
    postBody += QByteArray(key) + '=' + QUrl::toPercentEncoding(QString::fromStdString(value));
  };
  add("id_token", credential.idToken);
  add("access_token", credential.accessToken);
  add("nonce", credential.rawNonce);
  add("providerId", credential.providerId);
  return Json{{"postBody", postBody.toStdString()},
              {"requestUri", "http://localhost"},
              {"returnIdpCredential", true},
              {"returnSecureToken", true}};
}

namespace {

// signInWithIdp reports some refusals inside a successful answer.
void checkIdpAnswer(const Json& answer) {
  // These answers arrive with a success status and pass interpret, so this check has to come
  // before adoptSignIn.
  const auto message = answer.find("errorMessage");
  if (message != answer.end() && message->is_string())
    throw AuthException::fromServerMessage(message->get<std::string>());
  if (answer.value("needConfirmation", false))
    throw AuthException("account-exists-with-different-credential",
                        "An account already exists with the same e-mail address");
}

// Refuses an incomplete credential before any request is sent. A provider credential needs a
// provider id and at least one token; an access token alone is enough.
void checkCredential(const AuthCredential& credential) {
  if (credential.isPassword()) {
    if (credential.email.empty()) throw AuthException("missing-email", "No e-mail address given");
    if (credential.password.empty()) throw AuthException("missing-password", "No password given");
    return;
  }
  if (credential.providerId.empty() ||
      (credential.idToken.empty() && credential.accessToken.empty()))
    throw AuthException("invalid-credential", "The credential holds no token");
}

}  // namespace

QCoro::Task<UserCredential> FirebaseAuth::signInWithCredential(AuthCredential credential) {
  checkCredential(credential);
  if (credential.isPassword())
    co_return co_await signInWithEmailAndPassword(credential.email, credential.password);
  Json answer =
      co_await callIdentityToolkit(QStringLiteral("signInWithIdp"), idpRequest(credential));
  checkIdpAnswer(answer);
  co_return co_await adoptSignIn(std::move(answer), credential.providerId);
}

// Adds a sign-in method to the current account. A password goes through "update", other providers
// through "signInWithIdp"; in both cases the ID token in the body names the account to extend.
QCoro::Task<UserCredential> FirebaseAuth::linkWithCredential(AuthCredential credential) {
  QPointer<FirebaseAuth> self(this);
  requireUser("linkWithCredential");
  checkCredential(credential);
  const std::string uid = user_->uid;
  const std::string idToken = co_await getIdToken();
  ensureAlive(self);
  Json answer;
  if (credential.isPassword()) {
    Json body = Json{{"idToken", idToken},
                     {"email", credential.email},
                     {"password", credential.password},
                     {"returnSecureToken", true}};
    answer = co_await callIdentityToolkit(QStringLiteral("update"), std::move(body));
  } else {
    Json request = idpRequest(credential);
    request["idToken"] = idToken;
    answer = co_await callIdentityToolkit(QStringLiteral("signInWithIdp"), request);
    checkIdpAnswer(answer);
  }
  ensureAlive(self);
  // Without this test, an answer for the earlier user would replace the session of someone who
  // signed in meanwhile.
  if (!user_ || user_->uid != uid)
    throw AuthException("no-current-user", "The user signed out during linking");
  co_return co_await adoptSignIn(std::move(answer), credential.providerId);
}

// Proves again that the signed-in user holds the credential and, on success, replaces the tokens
// with new ones. The uid taken at the start is the yardstick: an answer for another account ends
// in "user-mismatch".
QCoro::Task<UserCredential> FirebaseAuth::reauthenticateWithCredential(AuthCredential credential) {
  QPointer<FirebaseAuth> self(this);
  requireUser("reauthenticateWithCredential");
  checkCredential(credential);
  const std::string uid = user_->uid;
  Json answer;
  if (credential.isPassword()) {
    Json body = Json{{"email", credential.email},
                     {"password", credential.password},
                     {"returnSecureToken", true}};
    answer = co_await callIdentityToolkit(QStringLiteral("signInWithPassword"), std::move(body));
  } else {
    // Signing in again never makes an account: the service refuses a provider account it does
    // not know instead of creating it.
    Json request = idpRequest(credential);
    request["autoCreate"] = false;
    std::optional<AuthException> refused;
    try {
      answer = co_await callIdentityToolkit(QStringLiteral("signInWithIdp"), std::move(request));
      checkIdpAnswer(answer);
    } catch (const AuthException& error) {
      refused = error;
    }
    if (refused) {
      // An account unknown to the service cannot be the signed-in one, so this refusal is reported
      // as a mismatch.
      if (refused->code() == "user-not-found")
        throw AuthException("user-mismatch",
                            "The credential does not belong to the signed-in user");
      throw *refused;
    }
  }
  ensureAlive(self);
  // Another account's credential never replaces the session.
  if (stringOf(answer, "localId") != uid || !user_ || user_->uid != uid) {
    // A service that does not honour the flag has just made that account: it goes again.
    const std::string madeToken = stringOf(answer, "idToken");
    // Only an account this very answer reports as new is removed. If the credential belongs to an
    // existing account, nothing is deleted and the mismatch is simply thrown.
    if (answer.value("isNewUser", false) && !madeToken.empty()) {
      Json removal = Json{{"idToken", madeToken}};
      try {
        co_await callIdentityToolkit(QStringLiteral("delete"), std::move(removal));
      } catch (const AuthException& error) {
        // A failed removal is logged and not thrown, so the caller still gets "user-mismatch" as
        // the reason.
        TazelLogger::error<FirebaseAuth>(
            "The account made by a refused re-authentication could not be removed",
            {.error = LogError::of(error), .method = "reauthenticateWithCredential"});
      }
    }
    throw AuthException("user-mismatch", "The credential does not belong to the signed-in user");
  }
  co_return co_await adoptSignIn(std::move(answer), credential.providerId);
}

// The reload afterwards takes the remaining providers from the service, so the local list is not
// edited by hand.
QCoro::Task<void> FirebaseAuth::unlink(std::string providerId) {
  QPointer<FirebaseAuth> self(this);
  requireUser("unlink");
  const std::string idToken = co_await getIdToken();
  ensureAlive(self);
  Json body = Json{{"idToken", idToken}, {"deleteProvider", Json::array({providerId})}};
  co_await callIdentityToolkit(QStringLiteral("update"), std::move(body));
  ensureAlive(self);
  co_await reload();
}

QCoro::Task<void> FirebaseAuth::sendEmailVerification() {
  requireUser("sendEmailVerification");
  const std::string idToken = co_await getIdToken();
  Json body = Json{{"requestType", "VERIFY_EMAIL"}, {"idToken", idToken}};
  co_await callIdentityToolkit(QStringLiteral("sendOobCode"), std::move(body));
}

// Works without a session: the address alone names the account, so no ID token is sent.
QCoro::Task<void> FirebaseAuth::sendPasswordResetEmail(std::string email) {
  Json body = Json{{"requestType", "PASSWORD_RESET"}, {"email", email}};
  co_await callIdentityToolkit(QStringLiteral("sendOobCode"), std::move(body));
}

QCoro::Task<void> FirebaseAuth::reload() {
  QPointer<FirebaseAuth> self(this);
  requireUser("reload");
  const std::string uid = user_->uid;
  const std::string idToken = co_await getIdToken();
  ensureAlive(self);
  std::optional<AuthException> failure;
  std::optional<AuthUser> user;
  try {
    user = co_await lookup(idToken);
  } catch (const AuthException& error) {
    failure = error;
  }
  ensureAlive(self);
  if (failure) {
    co_await signOutIfSessionGone(*failure);
    throw *failure;
  }
  // Three cases end here: the user signed out, another user signed in, or the record is for a
  // different uid. None of them may overwrite the session.
  if (!user_ || user_->uid != uid || user->uid != uid)
    throw AuthException("user-mismatch", "The user changed during the reload");
  // tokens_ is read now and not before the waits, because getIdToken may have refreshed it.
  co_await setSession(tokens_, std::move(user));
}

// For each field, none leaves it as it is, an empty string deletes it and other text sets it. An
// empty name with no photo argument sends deleteAttribute ["DISPLAY_NAME"] and does not mention
// the photo.
QCoro::Task<void> FirebaseAuth::updateProfile(std::optional<std::string> displayName,
                                              std::optional<std::string> photoUrl) {
  QPointer<FirebaseAuth> self(this);
  requireUser("updateProfile");
  const std::string idToken = co_await getIdToken();
  ensureAlive(self);
  Json request = Json::object();
  request["idToken"] = idToken;
  request["returnSecureToken"] = true;
  Json deleted = Json::array();
  if (displayName) {
    if (displayName->empty())
      deleted.push_back("DISPLAY_NAME");
    else
      request["displayName"] = *displayName;
  }
  if (photoUrl) {
    if (photoUrl->empty())
      deleted.push_back("PHOTO_URL");
    else
      request["photoUrl"] = *photoUrl;
  }
  if (!deleted.empty()) request["deleteAttribute"] = deleted;
  const Json answer = co_await callIdentityToolkit(QStringLiteral("update"), request);
  ensureAlive(self);
  if (!tokens_) throw AuthException("no-current-user", "The user signed out during the update");
  Tokens tokens = *tokens_;
  const std::string fresh = stringOf(answer, "idToken");
  const std::string freshRefresh = stringOf(answer, "refreshToken");
  // An answer without a new ID token leaves the current tokens and their expiry in place.
  if (!fresh.empty()) {
    tokens.idToken = fresh;
    if (!freshRefresh.empty()) tokens.refreshToken = freshRefresh;
    tokens.expiresAt = id_token::expiryOf(fresh, seconds(answer, "expiresIn"), clock_.now());
  }
  AuthUser user = co_await lookup(tokens.idToken);
  ensureAlive(self);
  co_await setSession(tokens, std::move(user));
}

QCoro::Task<void> FirebaseAuth::deleteUser() {
  QPointer<FirebaseAuth> self(this);
  requireUser("deleteUser");
  const std::string uid = user_->uid;
  const std::string idToken = co_await getIdToken();
  ensureAlive(self);
  Json body = Json{{"idToken", idToken}};
  co_await callIdentityToolkit(QStringLiteral("delete"), std::move(body));
  ensureAlive(self);
  TazelLogger::info<FirebaseAuth>("Account deleted",
                                  {.data = Json{{"uid", uid}}, .method = "deleteUser"});
  // Listeners hear of the deletion before the session is cleared, so userDeleted comes ahead of
  // authStateChanged. The uid is compared again below so that a different user's session is not
  // ended.
  emit userDeleted(uid);
  if (user_ && user_->uid == uid) co_await setSession(std::nullopt, std::nullopt);
}

// Ends the session on this device only; no request is sent. With nothing to end it returns early,
// without signals or a store access.
QCoro::Task<void> FirebaseAuth::signOut() {
  if (!user_ && !tokens_) co_return;
  const std::string uid = user_ ? user_->uid : std::string();
  co_await setSession(std::nullopt, std::nullopt);
  TazelLogger::info<FirebaseAuth>("Signed out", {.data = Json{{"uid", uid}}, .method = "signOut"});
}

// Listeners also get the current state once, through the event loop and so after subscribe has
// returned. user_ is read at that moment, not when subscribing.
Subscription FirebaseAuth::subscribe(bool everyChange,
                                     std::function<void(const std::optional<AuthUser>&)> listener) {
  auto active = std::make_shared<bool>(true);
  auto shared =
      std::make_shared<std::function<void(const std::optional<AuthUser>&)>>(std::move(listener));
  const auto signal = everyChange ? &FirebaseAuth::userChanged : &FirebaseAuth::authStateChanged;
  auto connection =
      connect(this, signal, this, [active, shared](const std::optional<AuthUser>& user) {
        // The shared flag is needed besides the disconnect, because disconnecting does not cancel
        // the queued first call.
        if (*active) (*shared)(user);
      });
  QMetaObject::invokeMethod(
      this,
      [this, active, shared] {
        if (*active) (*shared)(user_);
      },
      Qt::QueuedConnection);
  return Subscription([connection = std::move(connection), active = std::move(active)] {
    *active = false;
    // Disconnecting by handle does not touch the client, so a Subscription may outlive it.
    QObject::disconnect(connection);
  });
}

Subscription FirebaseAuth::authStateChanges(
    std::function<void(const std::optional<AuthUser>&)> listener) {
  return subscribe(false, std::move(listener));
}

Subscription FirebaseAuth::userChanges(
    std::function<void(const std::optional<AuthUser>&)> listener) {
  return subscribe(true, std::move(listener));
}

}  // namespace meridale
