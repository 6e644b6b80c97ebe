/*
 * Checks that generateId builds a 20-symbol id from eight symbols of time followed by twelve drawn
 * from a byte source. Most tests pass in a scripted source, which makes the random part
 * predictable and exposes how bytes are turned into symbols, rejected and redrawn. The rest use
 * the default source or one that throws.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

#include <gtest/gtest.h>

#include <core/model/id_generator.h>
#include <records_testing/fake_clock.h>

namespace meridale {
namespace {

// The 63 symbols stand in ascending character order, so comparing two ids as text gives the same
// order as comparing the numbers they encode.
constexpr std::string_view kAlphabet =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";

// The first byte drawn is `first`, every later one `rest`.
RandomBytes firstThen(std::uint8_t first, std::uint8_t rest) {
  // The flag lives inside the lambda and changes on the first call, hence mutable. A fresh source
  // is needed for each id; a reused one would no longer yield its first byte.
  return [first, rest, used = false](std::uint8_t* data, std::size_t size) mutable {
    std::fill(data, data + size, rest);
    if (!used && size > 0) data[0] = first;
    used = true;
  };
}

// Eight digits hold 63^8 values, so the time part wraps to zeros at k63pow8. Below that, 62 is the
// last single digit, z, and 63 carries to 10.
TEST(IdGeneratorTest, TimePartIsTheMillisecondInBase63) {
  constexpr std::int64_t k63pow8 = 63LL * 63 * 63 * 63 * 63 * 63 * 63 * 63;
  const struct {
    std::int64_t millis;
    const char* timePart;
  } cases[] = {
      {0, "00000000"},
      {62, "0000000z"},
      {63, "00000010"},
      {63 * 63, "00000100"},
      {k63pow8 - 1, "zzzzzzzz"},
      {k63pow8, "00000000"},
      {1'773'144'000'000, nullptr},  // checked by decoding below
      {-1, "zzzzzzzz"},              // the earlier whole millisecond, digits taken non-negative
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.millis);
    const std::string id = generateId(FakeClock::atMillis(c.millis), firstThen(0, 0));
    ASSERT_EQ(id.size(), 20u);
    EXPECT_EQ(id.substr(8), std::string(12, '0'));
    if (c.timePart != nullptr) {
      EXPECT_EQ(id.substr(0, 8), c.timePart);
    } else {
      std::int64_t decoded = 0;
      // Rebuilds the number digit by digit: "10" gives 1 * 63 + 0 = 63.
      for (char ch : id.substr(0, 8))
        decoded = decoded * 63 + static_cast<std::int64_t>(kAlphabet.find(ch));
      EXPECT_EQ(decoded, c.millis);
    }
  }
}

TEST(IdGeneratorTest, IdsOfTheSecureSourceAreTwentyAlphabetSymbols) {
  const FakeClock clock = FakeClock::atMillis(1'773'144'000'000);
  std::set<std::string> seen;
  for (int i = 0; i < 500; ++i) {
    const std::string id = generateId(clock);
    ASSERT_EQ(id.size(), 20u);
    EXPECT_EQ(id.find_first_not_of(kAlphabet), std::string::npos) << id;
    EXPECT_EQ(id.substr(0, 8), generateId(clock).substr(0, 8));
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 500u);  // 62 random bits each: a repeat means the source is broken
}

// The earlier id gets the highest random part and the later one the lowest, the hardest case for
// the order. Time 62 also forces a carry, from 0000000z to 00000010.
TEST(IdGeneratorTest, LaterMillisecondsSortAfterWhateverTheRandomPart) {
  for (std::int64_t t : {0LL, 62LL, 1'773'144'000'000LL}) {
    const std::string earlier = generateId(FakeClock::atMillis(t), firstThen(251, 251));  // zzz…
    const std::string later = generateId(FakeClock::atMillis(t + 1), firstThen(0, 0));    // 000…
    EXPECT_LT(earlier, later) << t;
  }
}

// 252 is 4 * 63, so bytes 0, 63, 126 and 189 all give '0' and each symbol has the same four
// chances. Using 252 to 255 too would favour the first four symbols.
TEST(IdGeneratorTest, EverySymbolTakesFourByteValuesAndTheTopFourAreDrawnAgain) {
  std::map<char, int> bytesPerSymbol;
  for (int byte = 0; byte < 252; ++byte) {
    const std::string id =
        generateId(FakeClock::atMillis(0), firstThen(static_cast<std::uint8_t>(byte), 1));
    ++bytesPerSymbol[id[8]];
    EXPECT_EQ(id[8], kAlphabet[static_cast<std::size_t>(byte % 63)]);
  }
  EXPECT_EQ(bytesPerSymbol.size(), 63u);
  for (const auto& [symbol, count] : bytesPerSymbol) EXPECT_EQ(count, 4) << symbol;

  for (int byte = 252; byte < 256; ++byte) {
    // Not folded onto 0 to 3: the byte is discarded and the next one gives the symbol.
    const std::string id =
        generateId(FakeClock::atMillis(0), firstThen(static_cast<std::uint8_t>(byte), 1));
    EXPECT_EQ(id.substr(8), std::string(12, '1')) << byte;
  }
}

// Only the last byte of each batch is usable, and it holds the number of earlier calls. Twelve
// symbols therefore take twelve calls and spell out 0 to 11.
TEST(IdGeneratorTest, RunsOfRejectedBytesDrawMoreFromTheSource) {
  int calls = 0;
  const RandomBytes mostlyRejected = [&](std::uint8_t* data, std::size_t size) {
    // Every batch holds a single usable byte.
    std::fill(data, data + size, 255);
    data[size - 1] = static_cast<std::uint8_t>(calls++);
  };
  const std::string id = generateId(FakeClock::atMillis(0), mostlyRejected);
  EXPECT_EQ(id.substr(8), "0123456789AB");
  EXPECT_EQ(calls, 12);
}

// The source's exception must reach the caller with its code intact; no id is made from weaker
// data instead.
TEST(IdGeneratorTest, AFailingSourcePropagatesUnchanged) {
  const RandomBytes failing = [](std::uint8_t*, std::size_t) {
    throw std::system_error(std::make_error_code(std::errc::function_not_supported), "getrandom");
  };
  try {
    generateId(FakeClock::atMillis(0), failing);
    FAIL() << "no error";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code(), std::errc::function_not_supported);
  }
}

}  // namespace
}  // namespace meridale
