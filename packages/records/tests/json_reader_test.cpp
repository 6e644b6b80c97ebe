/*
 * Checks how JSON is read into a typed value, and the equality and ordered containers that such a
 * value uses. Sample is the shared fixture: its fromJson asks a JsonReader for one key after
 * another, and toJson writes the same fields back. The failure and layout tests run each text
 * through both a Json tree and a ParsedJson, so the two sources must give the same results. The
 * container tests at the end need no JSON and compare OrderedSet and OrderedMap with plain
 * standard containers or fixed lists.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <utility>
#include <vector>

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

  // std::tie makes a tuple of references, not copies, so the result must not outlive this Sample.
  auto props() const { return std::tie(id, count, color, users, tags, note); }

  // The keys are asked for in this order and the first bad one throws. The failure cases rely on
  // it: {"count":1} lacks color as well, but the error names id.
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
  // Keys are dumped in the order they are assigned here, whatever their order in the text that was
  // read. An empty note is still written, as null.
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

// The input puts color before id and has no note, so both the reordering and the added null show
// in the output. The users stay u2, u1 because the set keeps insertion order and does not sort.
TEST(JsonReader, ReadsAndWritesInFixedOrderWithNulls) {
  auto s = Sample::fromJson(Json::parse(
      R"({"color":"deepBlue","id":"a","count":3.9,"users":["u2","u1"],"tags":{"x":["t"]}})"));
  EXPECT_EQ(s.count, 3);  // truncated toward zero
  EXPECT_EQ(
      s.toJson().dump(),
      R"({"id":"a","count":3,"color":"deepBlue","users":["u2","u1"],"tags":{"x":["t"]},"note":null})");
}

TEST(JsonReader, MissingListsAndMapsBecomeEmpty) {
  // Covers both ways of having no list: users is null and tags is absent. -2.7 must become -2,
  // where rounding down would give -3.
  auto s = Sample::fromJson(Json::parse(R"({"id":"a","count":-2.7,"color":"red","users":null})"));
  EXPECT_EQ(s.count, -2);
  EXPECT_TRUE(s.users.empty());
  EXPECT_TRUE(s.tags.empty());
  EXPECT_FALSE(s.note.has_value());
}

struct BadCase {
  const char* json;
  // Compared exactly, and empty when the root itself is not an object, since no key has been asked
  // for by then.
  const char* key;
  // Needs only to appear somewhere in the cause, so the rest of the wording may change.
  const char* causePart;
};

TEST(JsonReader, FirstBadKeyEndsTheReadNamingClassKeyAndCause) {
  // Each text has good values for the required keys before the one under test, as an earlier bad
  // key would be reported instead. 9223372036854775808 is 2^63, one more than the largest signed
  // 64-bit value.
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
    // Ends the test here if the text was refused, because the loop below dereferences the root.
    ASSERT_TRUE(parsed.root());
    for (const JsonView view : {JsonView(tree), *parsed.root()}) {
      try {
        Sample::fromJson(view);
        // ADD_FAILURE records the failure and goes on, so the other view and the remaining cases
        // still run; FAIL would leave the test.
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

// A fault inside the nested object keeps the name and key given by the inner reader, Sample and
// id, and is not wrapped in the outer ones.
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
  // Here the inner value is not an object at all, so the fault belongs to the outer field and the
  // error names Outer and inner.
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

// Objects of one layout share what finds their names, and each reader remembers where the
// last one found them; every read must still see its own object's fields, in any asking order,
// also when names look alike (same length, first, middle and last character) or repeat.
TEST(JsonReader, ObjectsOfOneLayoutReadTheirOwnFieldsInAnyOrder) {
  struct Case {
    const char* text;
    // Asked from one reader in exactly this order; the order is part of what each case tests.
    std::vector<std::pair<const char*, std::optional<std::int64_t>>> asks;  // nothing: missing
  };
  // The sequence of cases matters too. The first three have the same names but new values, so a
  // value carried over from an earlier object would show, such as 1 instead of 4 for "a".
  const Case cases[] = {
      {R"({"a":1,"bb":2,"ccc":3})", {{"a", 1}, {"bb", 2}, {"ccc", 3}, {"d", {}}}},
      {R"({"a":4,"bb":5,"ccc":6})", {{"ccc", 6}, {"a", 4}, {"bb", 5}, {"bb", 5}}},
      {R"({"a":7,"bb":8,"ccc":9})", {{"d", {}}, {"bb", 8}, {"a", 7}, {"ccc", 9}}},
      // The same signatures as a layout seen before, other names.
      {R"({"abxb":1,"q":2})", {{"abxb", 1}, {"q", 2}}},
      {R"({"acxb":3,"q":4})", {{"abxb", {}}, {"acxb", 3}, {"q", 4}}},
      // Names alike within one object, and a repeated name (first place, last value).
      {R"({"abxb":5,"acxb":6})", {{"acxb", 6}, {"abxb", 5}, {"adxb", {}}}},
      {R"({"x":1,"y":2,"x":3})", {{"x", 3}, {"y", 2}}},
      {R"({"x":1,"y":2,"x":3})", {{"y", 2}, {"x", 3}}},
      {R"({})", {{"x", {}}}},
  };
  // The second pass meets every layout again after all the others have been read, including the
  // look-alike ones.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.text);
      const Json tree = Json::parse(c.text);
      const ParsedJson parsed(c.text);
      ASSERT_TRUE(parsed.root());
      for (const JsonView json : {JsonView(tree), *parsed.root()}) {
        // One reader serves all the questions of a case, so what it remembers from one lookup is
        // in play at the next.
        const JsonReader reader(json, "Layout");
        for (const auto& [key, want] : c.asks) {
          SCOPED_TRACE(key);
          EXPECT_EQ(reader.optInteger(key), want);
        }
      }
    }
  }
}

TEST(ValueEquality, ComparesPropsWithSetsAndMapsByContent) {
  Sample a = Sample::fromJson(Json::parse(
      R"({"id":"a","count":1,"color":"red","users":["u1","u2"],"tags":{"x":["1"],"y":["2"]}})"));
  Sample b = Sample::fromJson(Json::parse(
      R"({"id":"a","count":1,"color":"red","users":["u2","u1"],"tags":{"y":["2"],"x":["1"]}})"));
  EXPECT_EQ(a, b);
  // Equal values must hash alike, so the hash may not depend on the order of users or tags, which
  // differs between the two.
  EXPECT_EQ(a.hash(), b.hash());
  b.tags.set("x", {"1", "3"});
  EXPECT_NE(a, b);
  Sample c = a;
  c.note = "n";
  EXPECT_NE(a, c);
}

// Replacing "a" leaves it first, and erasing "b" moves "c" from third to second place, so finding
// 3 under "c" shows that the lookup followed the move.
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
  // Once erased, "b" counts as new and goes to the end instead of back to its old first place.
  s.insert("b");
  EXPECT_EQ(s.values(), (std::vector<std::string>{"a", "b"}));
}

// Small containers are searched along, larger ones through an index: both must agree with a
// plain model across growing past the switch, erasing back below it, reserving and copying.
TEST(OrderedContainers, LookUpsHoldOnBothSidesOfTheIndex) {
  for (const int count : {3, 16, 17, 40, 1000}) {
    SCOPED_TRACE(count);
    OrderedSet<std::string> set;
    OrderedMap<std::string, int> map;
    // Reserves less than the final 1000, so the containers also have to grow beyond what was
    // reserved.
    if (count == 1000) {
      set.reserve(400);
      map.reserve(400);
    }
    std::vector<std::string> order;
    std::map<std::string, int> last;
    for (int i = 0; i < 2 * count; ++i) {
      // 7 shares no factor with any of the counts, so each round of count steps meets every value
      // once, out of numeric order: for 16 it starts 0, 7, 14, 5.
      const std::string value = std::to_string((i * 7) % count);  // every value twice
      // insert returns true only for a new value, so order lists first appearances, while the map
      // and last both end with the i of the second round.
      if (set.insert(value)) order.push_back(value);
      map.set(value, i);
      last[value] = i;
    }
    ASSERT_EQ(set.values(), order);
    ASSERT_EQ(map.keys(), order);
    // Removes the even values, which leaves 8 of 17 and 20 of 40.
    for (int i = 0; i < count; i += 2) {
      EXPECT_TRUE(set.erase(std::to_string(i)));
      EXPECT_TRUE(map.erase(std::to_string(i)));
    }
    std::erase_if(order, [](const std::string& v) { return std::stoi(v) % 2 == 0; });
    const OrderedSet<std::string> copied = set;
    OrderedMap<std::string, int> moved = std::move(map);
    EXPECT_EQ(copied.values(), order);
    EXPECT_EQ(moved.keys(), order);
    // Starts at -1 and ends at count, so a value just outside each end is looked up as well as the
    // erased ones.
    for (int i = -1; i <= count; ++i) {
      const std::string value = std::to_string(i);
      const bool kept = i >= 0 && i < count && i % 2 == 1;
      EXPECT_EQ(copied.contains(value), kept) << value;
      ASSERT_EQ(moved.find(value) != nullptr, kept) << value;
      if (kept) {
        EXPECT_EQ(*moved.find(value), last[value]) << value;
      }
    }
    moved.set("x", 1);
    EXPECT_EQ(moved.keys().back(), "x");
    // Built in reverse order, yet equal, because sets compare by content.
    EXPECT_EQ(copied, OrderedSet<std::string>(order.rbegin(), order.rend()));
  }
}

}  // namespace
}  // namespace meridale
