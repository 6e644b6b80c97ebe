#include <gtest/gtest.h>

#include "records/json.h"
#include "records/value.h"

namespace meridale {
namespace {

enum class Color { red, deepBlue };
const EnumCodes<Color> kColors{{Color::red, "red"}, {Color::deepBlue, "deepBlue"}};

struct Sample : ValueEquality<Sample> {
  std::string id;
  std::int64_t count = 0;
  Color color = Color::red;
  OrderedSet<std::string> users;
  OrderedMap<std::string, std::vector<std::string>> tags;
  std::optional<std::string> note;

  auto props() const { return std::tie(id, count, color, users, tags, note); }

  static Sample fromJson(JsonView json) {
    JsonReader r(json, "Sample");
    Sample s;
    s.id = r.string("id");
    s.count = r.integer("count");
    s.color = r.enumeration("color", kColors);
    s.users = r.stringSet("users");
    s.tags = r.stringListMap("tags");
    s.note = r.optString("note");
    return s;
  }
  Json toJson() const {
    Json j;
    j["id"] = id;
    j["count"] = count;
    j["color"] = kColors.name(color);
    j["users"] = meridale::toJson(users);
    j["tags"] = meridale::toJson(tags);
    j["note"] = jsonOrNull(note);
    return j;
  }
};

TEST(JsonReader, ReadsAndWritesInFixedOrderWithNulls) {
  auto s = Sample::fromJson(Json::parse(
      R"({"color":"deepBlue","id":"a","count":3.9,"users":["u2","u1"],"tags":{"x":["t"]}})"));
  EXPECT_EQ(s.count, 3);  // truncated toward zero
  EXPECT_EQ(
      s.toJson().dump(),
      R"({"id":"a","count":3,"color":"deepBlue","users":["u2","u1"],"tags":{"x":["t"]},"note":null})");
}

TEST(JsonReader, MissingListsAndMapsBecomeEmpty) {
  auto s = Sample::fromJson(Json::parse(R"({"id":"a","count":-2.7,"color":"red","users":null})"));
  EXPECT_EQ(s.count, -2);
  EXPECT_TRUE(s.users.empty());
  EXPECT_TRUE(s.tags.empty());
  EXPECT_FALSE(s.note.has_value());
}

struct BadCase {
  const char* json;
  const char* key;
  const char* causePart;
};

TEST(JsonReader, FirstBadKeyEndsTheReadNamingClassKeyAndCause) {
  const BadCase cases[] = {
      {R"({"count":1})", "id", "missing"},
      {R"({"id":null})", "id", "null"},
      {R"({"id":5})", "id", "expected a string, got a number"},
      {R"({"id":"a","count":"5"})", "count", "expected a number, got a string"},
      {R"({"id":"a","count":1e300})", "count", "cannot be made an integer"},
      {R"({"id":"a","count":18446744073709551615})", "count",
       "integer 18446744073709551615 is beyond the signed 64-bit range"},
      {R"({"id":"a","count":9223372036854775808})", "count", "beyond the signed 64-bit range"},
      {R"({"id":"a","count":1,"color":"green"})", "color", "supported codes: red, deepBlue"},
      {R"({"id":"a","count":1,"color":"red","users":[1]})", "users", "expected a string"},
      {R"({"id":"a","count":1,"color":"red","tags":{"x":"t"}})", "tags", "expected an array"},
      {R"([1])", "", "expected an object, got a array"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // From a Json tree and straight from the parsed text alike.
    const Json tree = Json::parse(c.json);
    const ParsedJson parsed(c.json);
    ASSERT_TRUE(parsed.root());
    for (const JsonView view : {JsonView(tree), *parsed.root()}) {
      try {
        Sample::fromJson(view);
        ADD_FAILURE() << "read did not fail";
      } catch (const DecodingError& e) {
        EXPECT_EQ(e.className(), "Sample");
        EXPECT_EQ(e.key(), c.key);
        EXPECT_NE(e.cause().find(c.causePart), std::string::npos) << e.cause();
        EXPECT_NE(std::string(e.what()).find("Sample"), std::string::npos);
      }
    }
  }
}

TEST(JsonReader, NestedErrorsPassThroughUnchanged) {
  Json outer = Json::parse(R"({"inner":{"id":7}})");
  JsonReader r(outer, "Outer");
  try {
    r.object<Sample>("inner", [](JsonView j) { return Sample::fromJson(j); });
    FAIL();
  } catch (const DecodingError& e) {
    EXPECT_EQ(e.className(), "Sample");
    EXPECT_EQ(e.key(), "id");
  }
  Json notObject = Json::parse(R"({"inner":"x"})");
  JsonReader r2(notObject, "Outer");
  try {
    r2.object<Sample>("inner", [](JsonView j) { return Sample::fromJson(j); });
    FAIL();
  } catch (const DecodingError& e) {
    EXPECT_EQ(e.className(), "Outer");
    EXPECT_EQ(e.key(), "inner");
  }
}

TEST(ValueEquality, ComparesPropsWithSetsAndMapsByContent) {
  Sample a = Sample::fromJson(Json::parse(
      R"({"id":"a","count":1,"color":"red","users":["u1","u2"],"tags":{"x":["1"],"y":["2"]}})"));
  Sample b = Sample::fromJson(Json::parse(
      R"({"id":"a","count":1,"color":"red","users":["u2","u1"],"tags":{"y":["2"],"x":["1"]}})"));
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hash(), b.hash());
  b.tags.set("x", {"1", "3"});
  EXPECT_NE(a, b);
  Sample c = a;
  c.note = "n";
  EXPECT_NE(a, c);
}

TEST(OrderedMap, KeepsPositionOnReplaceAndReindexesOnErase) {
  OrderedMap<std::string, int> m{{"a", 1}, {"b", 2}, {"c", 3}};
  m.set("a", 9);
  m.erase("b");
  m.set("d", 4);
  EXPECT_EQ(m.keys(), (std::vector<std::string>{"a", "c", "d"}));
  EXPECT_EQ(*m.find("c"), 3);
  EXPECT_EQ(m.at("d"), 4);
  EXPECT_EQ(m.find("b"), nullptr);
}

TEST(OrderedSet, IgnoresDuplicatesAndKeepsOrder) {
  OrderedSet<std::string> s{"b", "a", "b"};
  EXPECT_EQ(s.values(), (std::vector<std::string>{"b", "a"}));
  EXPECT_TRUE(s.erase("b"));
  EXPECT_FALSE(s.erase("b"));
  s.insert("b");
  EXPECT_EQ(s.values(), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace meridale
