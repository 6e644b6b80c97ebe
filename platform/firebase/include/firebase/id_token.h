#pragma once

#include <records/clock.h>
#include <records/json.h>

#include <chrono>
#include <optional>
#include <string_view>

namespace meridale {

// Reading ID tokens and deciding when to refresh them. Pure functions of the token and the
// injected time, so the refresh policy is testable without waiting.
namespace id_token {

// A token is refreshed this long before it expires, so a request never carries a stale one.
inline constexpr std::chrono::minutes kRefreshMargin{5};

// The claims of a JWT (its middle part), or none when the text is not a JWT with a JSON object.
// The signature is not checked: the service checks it; we only read times and ids.
std::optional<Json> claims(std::string_view token);

// When a token handed out at `now` expires: `now` plus the lifetime the service gave
// ("expiresIn" seconds), else the lifetime in the token (exp − iat), else one hour.
TimePoint expiryOf(std::string_view token, std::optional<std::int64_t> expiresInSeconds,
                   TimePoint now);

// Whether a token expiring at `expiresAt` must be refreshed before use at `now`.
bool needsRefresh(TimePoint expiresAt, TimePoint now);

// How long from `now` until the token should be refreshed in the background (zero when due).
std::chrono::milliseconds refreshDelay(TimePoint expiresAt, TimePoint now);

}  // namespace id_token
}  // namespace meridale
