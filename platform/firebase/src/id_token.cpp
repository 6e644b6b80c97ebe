/*
 * Reads the claims of a dotted token and works out from them, or from the lifetime the service
 * stated, when the token expires and when to renew it.
 */
#include "firebase/id_token.h"

#include <QByteArray>

#include <algorithm>
#include <string>

namespace meridale::id_token {

// Decodes the part between the first two dots; "h.p.s" gives "p". Anything malformed yields
// nullopt.
std::optional<Json> claims(std::string_view token) {
  const auto first = token.find('.');
  if (first == std::string_view::npos) return std::nullopt;
  const auto second = token.find('.', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const std::string_view payload = token.substr(first + 1, second - first - 1);
  const auto decoded = QByteArray::fromBase64Encoding(
      QByteArray(payload.data(), static_cast<qsizetype>(payload.size())),
      QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals |
          QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  Json json = Json::parse(decoded.decoded.begin(), decoded.decoded.end(), nullptr,
                          /*allow_exceptions=*/false);
  if (!json.is_object()) return std::nullopt;
  return json;
}

// Prefers the stated lifetime, then the token's own, then one hour.
TimePoint expiryOf(std::string_view token, std::optional<std::int64_t> expiresInSeconds,
                   TimePoint now) {
  if (expiresInSeconds && *expiresInSeconds > 0)
    return now + std::chrono::seconds(*expiresInSeconds);
  if (const auto json = claims(token)) {
    const auto exp = json->find("exp");
    const auto iat = json->find("iat");
    // Only the difference is used, counted from the local `now`, so a wrong local clock does no
    // harm: iat 1000 and exp 4600 give 3600 seconds.
    if (exp != json->end() && iat != json->end() && exp->is_number_integer() &&
        iat->is_number_integer() && exp->get<std::int64_t>() > iat->get<std::int64_t>())
      return now + std::chrono::seconds(exp->get<std::int64_t>() - iat->get<std::int64_t>());
  }
  return now + std::chrono::hours(1);
}

bool needsRefresh(TimePoint expiresAt, TimePoint now) {
  return now >= expiresAt - kRefreshMargin;
}

// Zero once the margin is reached, never negative, so it can serve as a timer interval.
std::chrono::milliseconds refreshDelay(TimePoint expiresAt, TimePoint now) {
  return std::max(
      std::chrono::milliseconds(0),
      std::chrono::duration_cast<std::chrono::milliseconds>(expiresAt - kRefreshMargin - now));
}

}  // namespace meridale::id_token
