#pragma once

#include <QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <core/services/server_api_client.h>
#include <records/json.h>
#include <services/timer_source.h>
#include <tazel_logger/tazel_logger_mixin.h>

namespace meridale {

// A push token the server was told about for this device.
struct RegisteredFcmToken {
  std::string token;
  std::string uid;
  std::int64_t updatedAt = 0;

  Json toJson() const;
  friend bool operator==(const RegisteredFcmToken&, const RegisteredFcmToken&) = default;
};

// The device's push-messaging client. There is none on this desktop: deleting its token fails.
class MessagingClient {
 public:
  virtual ~MessagingClient() = default;
  virtual QCoro::Task<void> deleteToken() = 0;
};

class UnsupportedMessagingClient final : public MessagingClient {
 public:
  QCoro::Task<void> deleteToken() override;
};

// The teardown of push tokens when a sign-in ends: the server is told to forget the tokens on
// record, the device token is deleted, the record is removed. Push messaging itself does not run
// on this desktop, so nothing ever writes the record. UI thread only; made with make_shared.
class NotificationsService : public TazelLoggerMixin<NotificationsService>,
                             public std::enable_shared_from_this<NotificationsService> {
 public:
  static constexpr const char* kTokensKey = "registered_fcm_tokens";
  static constexpr std::chrono::milliseconds kServerTimeout{5000};
  static constexpr std::chrono::milliseconds kMessagingTimeout{5000};

  struct Dependencies {
    // Gives the signed-in user's ID token for the server.
    ServerApiClient::TokenProvider tokenProvider;
    // The product server's origin; empty: the build's.
    QString serverBaseUrl;
    std::shared_ptr<MessagingClient> messaging = std::make_shared<UnsupportedMessagingClient>();
    // Bound the waits; Qt's timers by default.
    std::shared_ptr<TimerSource> timers;
  };

  explicit NotificationsService(Dependencies dependencies);
  ~NotificationsService();

  QCoro::Task<void> init();
  // Never throws.
  QCoro::Task<void> reset(std::optional<std::string> uid);
  void onDispose();

  std::vector<RegisteredFcmToken> readRegisteredTokens();

 private:
  ServerApiClient& api();

  Dependencies deps_;
  std::unique_ptr<ServerApiClient> api_;
};

}  // namespace meridale
