/*
 * Releases this device's push tokens, on a platform where push itself is not supported: init()
 * only logs that, and the default messaging client fails on use. reset() works in three steps: it
 * asks the server to unregister the recorded tokens, deletes the device token within a time limit
 * and removes the local record. A failed step is logged and the next one still runs.
 */
#include "notifications/notifications_service.h"

#include <set>
#include <stdexcept>

#include <tazel_storage/tazel_storage.h>

#include "notifications/bounded_wait.h"

namespace meridale {

Json RegisteredFcmToken::toJson() const {
  Json json = Json::object();
  json["token"] = token;
  json["uid"] = uid;
  json["updatedAt"] = updatedAt;
  return json;
}

QCoro::Task<void> UnsupportedMessagingClient::deleteToken() {
  throw std::runtime_error("Push messaging is not supported on this platform");
  // Makes the function a coroutine, so the exception is kept in the task and surfaces where it is
  // awaited, not at the call.
  co_return;
}

NotificationsService::NotificationsService(Dependencies dependencies)
    : deps_(std::move(dependencies)) {
  if (!deps_.timers) deps_.timers = TimerSource::qt();
  if (!deps_.messaging) deps_.messaging = std::make_shared<UnsupportedMessagingClient>();
}

NotificationsService::~NotificationsService() = default;

QCoro::Task<void> NotificationsService::init() {
  logWarning("[FCM] Firebase Messaging is not supported on this platform.");
  co_return;
}

void NotificationsService::onDispose() {
  // The client is created at its first use in api(), so there may be none to dispose of.
  if (api_) api_->dispose();
}

ServerApiClient& NotificationsService::api() {
  if (!api_) api_ = std::make_unique<ServerApiClient>(deps_.tokenProvider, deps_.serverBaseUrl);
  return *api_;
}

// Entries that are not objects or lack a text token or uid are skipped, and a missing updatedAt
// becomes 0. A mistyped updatedAt empties the whole result: a good entry followed by one with
// updatedAt "x" gives no tokens at all.
std::vector<RegisteredFcmToken> NotificationsService::readRegisteredTokens() {
  std::vector<RegisteredFcmToken> tokens;
  try {
    if (!TazelStorage::isInitialized()) {
      throw std::logic_error("TazelStorage not initialized. Call TazelStorage.init() first.");
    }
    const auto list = TazelStorage::instance().getJsonList(kTokensKey);
    if (!list) return tokens;
    for (const Json& item : *list) {
      if (!item.is_object()) continue;
      auto token = item.find("token");
      auto uid = item.find("uid");
      if (token == item.end() || uid == item.end() || !token->is_string() || !uid->is_string()) {
        continue;
      }
      RegisteredFcmToken record{token->get<std::string>(), uid->get<std::string>(), 0};
      auto updated = item.find("updatedAt");
      if (updated != item.end() && !updated->is_null()) {
        // A mistyped field makes the whole record unreadable, not just this entry.
        if (!updated->is_number_integer()) {
          throw std::invalid_argument("updatedAt is not an integer");
        }
        record.updatedAt = updated->get<std::int64_t>();
      }
      tokens.push_back(std::move(record));
    }
  } catch (const std::exception& e) {
    logWarning("[FCM] Could not read registered token record", Json{{"error", e.what()}});
    return {};
  }
  return tokens;
}

QCoro::Task<void> NotificationsService::reset(std::optional<std::string> uid) {
  std::weak_ptr<NotificationsService> weak = weak_from_this();
  std::vector<std::string> tokens;
  std::set<std::string> seen;
  for (const auto& record : readRegisteredTokens()) {
    // A token recorded under several uids is sent once, in the order of first appearance: A, B, A
    // becomes A, B.
    if (seen.insert(record.token).second) tokens.push_back(record.token);
  }

  // Without a uid the server is not called, but the device token and the local record are still
  // removed.
  if (!uid) {
    logWarning("[FCM] No uid for teardown; releasing the device token only.");
  } else if (tokens.empty()) {
    logInfo("[FCM] No registered tokens on record for this device.");
  } else {
    logInfo("[FCM] Releasing tokens from registry", Json{{"uid", *uid}, {"count", tokens.size()}});
    try {
      Json body = Json::object();
      body["tokens"] = tokens;
      std::string path = "notifications/unregister";
      auto call = api().post(std::move(path), std::move(body), kServerTimeout);
      co_await std::move(call);
      // The service may be destroyed during the wait; even logging would then touch a dead object,
      // so the teardown ends here.
      if (weak.expired()) co_return;
      logInfo("[FCM] Tokens released from registry.");
    } catch (const std::exception& e) {
      if (weak.expired()) co_return;
      logError("[FCM] Could not release tokens from registry", LogError::of(e));
    }
  }

  logInfo("[FCM] Deleting device token...");
  try {
    // A local copy of the pointer: waitAtMost() holds the timer source by reference, which must
    // stay valid even if the service goes away during the wait.
    auto timers = deps_.timers;
    auto deletion = waitAtMost(deps_.messaging->deleteToken(), kMessagingTimeout, *timers);
    co_await std::move(deletion);
    if (weak.expired()) co_return;
    logInfo("[FCM] Device token deleted.");
  } catch (const std::exception& e) {
    if (weak.expired()) co_return;
    logWarning("[FCM] Could not delete device token", Json{{"error", e.what()}});
  }

  // Reached after failures above as well, so the tokens are not read from the record again at the
  // next reset.
  try {
    if (!TazelStorage::isInitialized()) {
      throw std::logic_error("TazelStorage not initialized. Call TazelStorage.init() first.");
    }
    TazelStorage::instance().remove(kTokensKey);
  } catch (const std::exception& e) {
    logWarning("[FCM] Could not clear registered token record", Json{{"error", e.what()}});
  }
}

}  // namespace meridale
