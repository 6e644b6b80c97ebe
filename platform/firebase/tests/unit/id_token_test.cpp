/*
 * Checks how claims are read from an ID token, how its expiry is worked out and when it is due for
 * a refresh. Times are measured from the fixed kNow, so results can be compared exactly.
 */
#include <firebase/id_token.h>
#include <gtest/gtest.h>

#include <QByteArray>

namespace meridale {
namespace {

using namespace std::chrono_literals;

// Builds an unsigned token: header and payload in unpadded base64url, then an empty signature
// after the last dot.
std::string jwt(const std::string& payload) {
  const auto part = [](const std::string& text) {
    return QByteArray::fromStdString(text)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .toStdString();
  };
  return part(R"({"alg":"none"})") + "." + part(payload) + ".";
}

const TimePoint kNow{std::chrono::milliseconds(1'800'000'000'000)};

TEST(IdTokenTest, ReadsClaimsOnlyFromWellFormedTokens) {
  const auto claims = id_token::claims(jwt(R"({"sub":"u1","exp":2000,"iat":1000})"));
  ASSERT_TRUE(claims);
  EXPECT_EQ((*claims)["sub"], "u1");
  // The last two decode properly but hold an array and plain text, not a JSON object.
  for (const std::string& bad :
       std::vector<std::string>{"", "no-dots", "a.b", "a.%%%.c", jwt("[1,2]"), jwt("not json")})
    EXPECT_FALSE(id_token::claims(bad)) << bad;
}

TEST(IdTokenTest, ExpiryPrefersTheServiceLifetimeThenTheTokenThenOneHour) {
  const auto token = jwt(R"({"exp":1600,"iat":1000})");
  EXPECT_EQ(id_token::expiryOf(token, 3600, kNow), kNow + 3600s);
  // The token's own lifetime is exp minus iat, 1600 - 1000 = 600 seconds, counted from kNow.
  // Below, 900 - 1000 is negative and the service's 0 is unusable, so one hour applies.
  EXPECT_EQ(id_token::expiryOf(token, std::nullopt, kNow), kNow + 600s);
  EXPECT_EQ(id_token::expiryOf("opaque", std::nullopt, kNow), kNow + 1h);
  EXPECT_EQ(id_token::expiryOf(jwt(R"({"exp":900,"iat":1000})"), 0, kNow), kNow + 1h);
}

TEST(IdTokenTest, RefreshesWithinFiveMinutesOfExpiry) {
  struct Case {
    std::chrono::milliseconds untilExpiry;
    bool refresh;
    std::chrono::milliseconds delay;
  };
  // The delay is the time left minus five minutes, never below zero: 60 gives 55. Exactly five
  // minutes already refreshes.
  for (const auto& c : std::vector<Case>{{60min, false, 55min},
                                         {5min + 1ms, false, 1ms},
                                         {5min, true, 0ms},
                                         {1min, true, 0ms},
                                         {-10min, true, 0ms}}) {
    EXPECT_EQ(id_token::needsRefresh(kNow + c.untilExpiry, kNow), c.refresh)
        << c.untilExpiry.count();
    EXPECT_EQ(id_token::refreshDelay(kNow + c.untilExpiry, kNow), c.delay) << c.untilExpiry.count();
  }
}

}  // namespace
}  // namespace meridale
