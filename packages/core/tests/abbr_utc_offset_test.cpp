/*
 * Exercises the JSON form and the value semantics of AbbrUTCOffset: the exact text toJson writes,
 * what fromJson accepts, truncates or refuses, and which values decide equality. A refusal is
 * expected as a DecodingError that carries the class name and the offending key, so those tests
 * catch the exception and inspect it. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "core/model/abbr_utc_offset.h"

namespace meridale {
namespace {

TEST(AbbrUTCOffsetTest, WritesKeysInOrderAndReadsBackEqual) {
  const AbbrUTCOffset ist("IST", "Indian Standard Time", "UTC+05:30", 330);
  const Json json = ist.toJson();
  EXPECT_EQ(json.dump(), R"({"abbr":"IST","name":"Indian Standard Time","utcOffset":"UTC+05:30",)"
                         R"("offsetMinutes":330})");
  const auto back = AbbrUTCOffset::fromJson(json);
  EXPECT_EQ(back, ist);
  EXPECT_EQ(back.hash(), ist.hash());
  EXPECT_EQ(back.offset(), std::chrono::minutes(330));
}

TEST(AbbrUTCOffsetTest, EqualityCoversTheFourValues) {
  // The label holds U+2212, the true minus sign. The third comparison below differs from it only
  // by an ASCII hyphen, so labels are compared character by character, without normalising.
  const AbbrUTCOffset base("EST", "Eastern", "UTC\u221205", -300);
  EXPECT_NE(base, AbbrUTCOffset("EDT", "Eastern", "UTC\u221205", -300));
  EXPECT_NE(base, AbbrUTCOffset("EST", "Other", "UTC\u221205", -300));
  EXPECT_NE(base, AbbrUTCOffset("EST", "Eastern", "UTC-05", -300));
  EXPECT_NE(base, AbbrUTCOffset("EST", "Eastern", "UTC\u221205", -240));
}

TEST(AbbrUTCOffsetTest, TruncatesFractionalMinutes) {
  // Fractions are cut toward zero: 330.9 gives 330 and -90.5 gives -90, where rounding down would
  // give -91.
  const Json json = {{"abbr", "IST"}, {"name", "n"}, {"utcOffset", "u"}, {"offsetMinutes", 330.9}};
  EXPECT_EQ(AbbrUTCOffset::fromJson(json).offsetMinutes(), 330);
  Json negative = json;
  negative["offsetMinutes"] = -90.5;
  EXPECT_EQ(AbbrUTCOffset::fromJson(negative).offset(), std::chrono::minutes(-90));
}

TEST(AbbrUTCOffsetTest, StrictReaderNamesClassAndKey) {
  const Json good = {{"abbr", "IST"}, {"name", "n"}, {"utcOffset", "u"}, {"offsetMinutes", 330}};
  struct Case {
    const char* key;
    Json value;  // null here means: remove the key
    // Decides whether the key is erased or the value is stored. With false and a null value the
    // key stays with a JSON null in it, which must be refused like a missing key.
    bool remove;
  };
  const Case cases[] = {
      {"abbr", nullptr, true},         {"abbr", 5, false},
      {"name", nullptr, false},        {"utcOffset", Json::array(), false},
      {"offsetMinutes", "330", false}, {"offsetMinutes", nullptr, true},
  };
  for (const auto& c : cases) {
    Json json = good;
    if (c.remove)
      json.erase(c.key);
    else
      json[c.key] = c.value;
    try {
      AbbrUTCOffset::fromJson(json);
      ADD_FAILURE() << "accepted " << json.dump();
    } catch (const DecodingError& e) {
      EXPECT_EQ(e.className(), "AbbrUTCOffset");
      EXPECT_EQ(e.key(), c.key) << json.dump();
    }
  }
}

TEST(AbbrUTCOffsetTest, ReadsOffsetsUpToEighteenHoursEitherWay) {
  Json json = {{"abbr", "X"}, {"name", "n"}, {"utcOffset", "u"}, {"offsetMinutes", 1080}};
  EXPECT_EQ(AbbrUTCOffset::fromJson(json).offsetMinutes(), 1080);
  json["offsetMinutes"] = -1080;
  EXPECT_EQ(AbbrUTCOffset::fromJson(json).offsetMinutes(), -1080);
  // The limits are inclusive: 18 * 60 = 1080 still reads, 1081 fails. 9e15 arrives as a
  // floating-point number and INT64_MIN as an integer, so both number forms are range-checked.
  for (const Json& value : {Json(1081), Json(-1081), Json(9e15), Json(INT64_MIN)}) {
    json["offsetMinutes"] = value;
    try {
      AbbrUTCOffset::fromJson(json);
      ADD_FAILURE() << "accepted " << value;
    } catch (const DecodingError& e) {
      EXPECT_EQ(e.key(), "offsetMinutes");
      EXPECT_NE(e.cause().find("18"), std::string::npos) << e.cause();
    }
  }
}

}  // namespace
}  // namespace meridale
