/*
 * Checks the project's JSON decoders against the general-purpose parser as the reference. A shared
 * helper runs both on one text and demands the same value or a refusal from both; it is fed chosen
 * edge cases, randomly damaged records and nesting at the depth bound. Beyond that bound the
 * decoders must refuse on their own account, so those tests state the expected error directly. The
 * rest covers what errors may reveal and how object decoding tells wrong shape from malformed
 * text.
 */
#include <tazel_storage/json_codec.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <tazel_storage/storage_errors.h>

namespace meridale {
namespace {

// Equal values of equal kinds all the way down: 1 and 1u, or 0.0 and -0.0, differ here.
bool sameValue(const Json& a, const Json& b) {
  // The library's own equality treats 1 and 1u as equal, so kinds are compared first.
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Json::value_t::object: {
      // Equal sizes keep the second iterator from running past its end in the loop. Members are
      // compared by position, so a different order counts as a difference.
      if (a.size() != b.size()) return false;
      auto other = b.items().begin();
      for (const auto& item : a.items()) {
        if (item.key() != other.key() || !sameValue(item.value(), other.value())) return false;
        ++other;
      }
      return true;
    }
    case Json::value_t::array:
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i)
        if (!sameValue(a[i], b[i])) return false;
      return true;
    case Json::value_t::number_float: {
      const double x = a.get<double>();
      const double y = b.get<double>();
      // NaN is unequal to itself and 0.0 equals -0.0, so both cases need more than ==.
      return (std::isnan(x) && std::isnan(y)) || (x == y && std::signbit(x) == std::signbit(y));
    }
    default:
      return a == b;
  }
}

// Our decoding must give exactly what the general-purpose reader gives, or refuse alike.
void expectSameAsStandardReader(const std::string& text) {
  // With exceptions off, a parse failure comes back as a discarded value, which marks the text as
  // one our decoders must refuse too.
  const Json expected = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (expected.is_discarded()) {
    EXPECT_THROW(jsonDecode(text), FormatError) << text;
    EXPECT_EQ(tryJsonDecode(text), std::nullopt) << text;
    return;
  }
  EXPECT_TRUE(sameValue(jsonDecode(text), expected)) << text;
  const auto lenient = tryJsonDecode(text);
  EXPECT_TRUE(lenient && sameValue(*lenient, expected)) << text;
}

// Mixes escapes, a surrogate pair, nested and empty lists and numbers at the limits: the largest
// unsigned and lowest signed 64-bit integers and the smallest positive double. Random damage can
// therefore hit many kinds of syntax.
const std::string kRecord =
    R"({"id":"0Lr8Zk100001","type":"person","name":"Person \"one\" \u00e9\ud83d\ude00",)"
    R"("notes":"line\nbreak\ttab \\ slash \/","location":{"latitude":38.7201,"longitude":-9.14,)"
    R"("altitude":-0.0,"zero":0,"big":18446744073709551615,"neg":-9223372036854775808,)"
    R"("tiny":5e-324,"exp":1E+2},"tags":["work","family"],"links":[{"id":"a-0"},{"id":"a-1"}],)"
    R"("createdAt":1700000000000,"sharedWith":[],"deleted":false,"owner":null,"when":"2024-01-02"})";

TEST(JsonCodecTest, DecodesExactlyLikeTheStandardReader) {
  // The integers sit on both sides of each limit: 9223372036854775808 is one too many for signed
  // 64 bits but fits unsigned, and 18446744073709551616 fits neither. The text with a zero byte is
  // given its length explicitly, because a plain literal would end at that byte.
  const std::vector<std::string> cases = {
      kRecord,
      // Number kinds: unsigned without a sign, signed with one, and where each runs out.
      "0", "-0", "[-0]", R"({"a":-0})", "[ -0 ]", "[-0.0]", "[-0e0]", "[1,-1,0.5]",
      "[9223372036854775807]", "[9223372036854775808]", "[18446744073709551615]",
      "[18446744073709551616]", "[-9223372036854775808]", "[-9223372036854775809]", "[1e400]",
      "[-1e400]", "[1e-400]", "[0.1]", "[123456789012345678901234567890]",
      "[2.2250738585072011e-308]", "[1E2]", "[1e+2]",
      // Names: a repeated one keeps its first place and its last value.
      R"({"b":1,"a":2,"b":3})", R"({"":{"":[]}})",
      // Texts and escapes.
      R"(["\u0000"])", R"(["\ud83d\ude00"])", R"(["\ud800"])", R"(["\udc00"])",
      R"(["\ud800\u0041"])", R"(["\x"])", "[\"a\x01\"]", "[\"\xff\"]", "[\"\xc3\"]",
      "[\"\xed\xa0\x80\"]",
      // Framing.
      "", " ", "\xef\xbb\xbf{}", "{} ", "{} x", "{}{}", std::string("{}\0", 3), "\t\n\r[]", "[1,]",
      R"({"a":1,})", "[1 2]", R"({"a" 1})", "[tru]", "nul", "[01]", "[1.]", "[.5]", "[+1]", "[-]",
      "[NaN]", "[Infinity]", "/* c */ {}", "{'a':1}"};
  for (const auto& text : cases) expectSameAsStandardReader(text);
}

// Random damage to a real record: wherever either reader refuses, both must.
TEST(JsonCodecTest, DamagedTextsAreRefusedOrReadAlike) {
  // The fixed seed yields the same sequence on each run, so a failure can be repeated.
  std::mt19937 random(20240101);
  const std::string alphabet = "{}[],:\"\\-+0123456789.eEtrufalsn u\x01\xff\xc3";
  for (int round = 0; round < 3000; ++round) {
    std::string text = kRecord;
    const int edits = 1 + static_cast<int>(random() % 3);
    for (int e = 0; e < edits; ++e) {
      // At most three characters can be erased from the much longer record, so the size is not
      // zero here.
      const std::size_t at = random() % text.size();
      const char c = alphabet[random() % alphabet.size()];
      switch (random() % 3) {
        case 0:
          text.erase(at, 1);
          break;
        case 1:
          text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c);
          break;
        default:
          text[at] = c;
      }
    }
    expectSameAsStandardReader(text);
  }
}

// Nesting up to the bound reads as the standard reader reads it; one level more is refused by
// both decoders, also where the fast reader steps aside (a -0) and inside text.
TEST(JsonCodecTest, NestingBeyondTheBoundIsRefused) {
  // For example, depth 2 with inner "1" gives [[1]] for lists and {"a":{"a":1}} for objects.
  auto nested = [](std::size_t depth, bool objects, const std::string& inner) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += objects ? R"({"a":)" : "[";
    text += inner;
    for (std::size_t i = 0; i < depth; ++i) text += objects ? "}" : "]";
    return text;
  };
  for (bool objects : {false, true}) {
    // The last inner value is a string full of brackets, which must not count as levels.
    for (const std::string inner : {"1", "-0", R"("[[{{")"}) {
      SCOPED_TRACE(std::string(objects ? "objects " : "arrays ") + inner);
      expectSameAsStandardReader(nested(kMaxJsonDepth, objects, inner));
      // One level over the bound tests the exact limit; 200000 tests that very deep input ends in
      // the same error rather than exhausting the stack.
      for (std::size_t depth : {kMaxJsonDepth + 1, std::size_t{200000}}) {
        const std::string text = nested(depth, objects, inner);
        EXPECT_TRUE(jsonNestsDeeperThan(text));
        try {
          jsonDecode(text);
          ADD_FAILURE() << "decoded " << depth << " levels";
        } catch (const FormatError& e) {
          EXPECT_EQ(std::string(e.what()), "JSON nested deeper than 512 levels");
        }
        EXPECT_EQ(tryJsonDecode(text), std::nullopt);
      }
    }
  }
  // An empty innermost list or object is a level too (the fast reader alone counted it short).
  for (const std::string& text :
       {std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']'),
        nested(kMaxJsonDepth, true, "{}"), nested(kMaxJsonDepth, false, "{}")}) {
    // All three texts are one level over the bound; in the last two, the inner {} adds that level
    // to the kMaxJsonDepth around it.
    EXPECT_THROW(jsonDecode(text), FormatError);
    EXPECT_EQ(tryJsonDecode(text), std::nullopt);
  }
  // The counterpart that must still be read: an empty list as the innermost level, exactly at the
  // bound.
  expectSameAsStandardReader(std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']'));
}

TEST(JsonCodecTest, FormatErrorsGiveThePositionAndNeverQuoteTheText) {
  // The three faults are a number with a plus sign, a missing closing brace and a number too large
  // for a double. Each text also holds a name, so an error that echoed its input would be caught.
  for (const std::string text : {R"({"name":"Jane Doe","phone":+447700900123})",
                                 R"({"name":"Jane Doe","phone":"+447700900123")",
                                 R"({"name":"Jane Doe","phone":1e99999})"}) {
    try {
      jsonDecode(text);
      ADD_FAILURE() << text;
    } catch (const FormatError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.find("Jane"), std::string::npos) << message;
      EXPECT_EQ(message.find("7700"), std::string::npos) << message;
      EXPECT_EQ(message.find("99999"), std::string::npos) << message;
      // The position is optional; where there is one, the message must consist of exactly this
      // sentence.
      if (e.position()) {
        EXPECT_EQ(message, "Malformed JSON at byte " + std::to_string(*e.position()));
      }
    }
  }
}

TEST(JsonCodecTest, ObjectDecodingNamesTheFault) {
  // Valid JSON of the wrong shape is a TypeError, while text that does not parse is a FormatError.
  EXPECT_THROW(jsonDecodeObject("[1]"), TypeError);
  EXPECT_THROW(jsonDecodeObject("{"), FormatError);
  // A number without a sign decodes as unsigned, so the expected value must be 1u; sameValue would
  // reject a signed 1.
  EXPECT_TRUE(sameValue(jsonDecodeObject(R"({"a":1})"), Json{{"a", 1u}}));
}

}  // namespace
}  // namespace meridale
