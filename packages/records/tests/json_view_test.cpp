/*
 * Checks that text parsed by ParsedJson and read through JsonView gives the same answers as the
 * Json tree of that text, and that refused text has no root. The comparisons rest on describe,
 * which walks a view recursively and writes down what it finds. Other tests cover the forms that
 * tell parsed values apart, and SharedReads, which holds values under a kind and a form while at
 * least one of its objects is alive.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "records/json.h"
#include "records/json_view.h"
#include "records/shared_reads.h"

namespace meridale {
namespace {

// Everything a reader can ask of a value, written out so two views can be compared.
std::string describe(JsonView v) {
  std::string out = v.type_name();
  if (v.is_number()) {
    // Unsigned is asked before integer, so that a value such as 18446744073709551615 goes through
    // uint64; it would not fit int64.
    out += v.is_number_unsigned()  ? " unsigned " + std::to_string(v.uint64())
           : v.is_number_integer() ? " signed " + std::to_string(v.int64())
                                   : " float " + std::to_string(v.number());
  } else if (v.is_string()) {
    out += " \"" + v.string() + "\"";
  } else if (v.is_boolean()) {
    out += v.boolean() ? " true" : " false";
  } else if (v.is_array()) {
    // The size is written next to the items themselves, so a size() that disagrees between two
    // views shows even if their walks match.
    out += " [" + std::to_string(v.size()) + "]";
    v.forEachItem([&](JsonView item) { out += " " + describe(item); });
  } else if (v.is_object()) {
    out += " {" + std::to_string(v.size()) + "}";
    v.forEachField([&](std::string_view name, JsonView value) {
      out += " " + std::string(name) + ":" + describe(value);
    });
  }
  return out;
}

TEST(JsonView, ParsedTextReadsAsItsJsonTree) {
  // The second text holds the largest unsigned 64-bit value and both ends of the signed range,
  // where a wrong choice of number type would change the result.
  const char* texts[] = {
      R"({"a":1,"b":-2,"c":2.5,"d":"x\u00e9","e":true,"f":null,"g":[1,[2],{}],"h":{"i":[]}})",
      R"({"big":18446744073709551615,"edge":9223372036854775807,"low":-9223372036854775808})",
      R"({"a":1,"b":2,"a":3})",  // a repeated name: first place, last value
      R"([1,"two",false])",
      R"("text")",
      R"(0.0)",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const Json tree = Json::parse(text);
    const ParsedJson parsed(text);
    ASSERT_TRUE(parsed.root());
    EXPECT_EQ(describe(*parsed.root()), describe(JsonView(tree)));
    EXPECT_EQ(parsed.root()->toJson(), tree);
    EXPECT_EQ(parsed.root()->dump(), tree.dump());
  }
}

TEST(JsonView, LargeObjectKeepsFirstPlaceAndLastValueOfRepeatedNames) {
  // Past the size where names are looked up through an index.
  std::string text = "{";
  // 60 fields share 45 names: k0 to k14 come again with the values 45 to 59. So k3 is first 3 and
  // then 48, and the last value must win.
  for (int i = 0; i < 60; ++i) {
    if (i > 0) text += ",";
    text += "\"k" + std::to_string(i % 45) + "\":" + std::to_string(i);
  }
  text += "}";
  const Json tree = Json::parse(text);
  const ParsedJson parsed(text);
  ASSERT_TRUE(parsed.root());
  EXPECT_EQ(parsed.root()->size(), 45u);
  EXPECT_EQ(describe(*parsed.root()), describe(JsonView(tree)));
  EXPECT_EQ(parsed.root()->toJson(), tree);
  EXPECT_EQ(parsed.root()->find("k3")->int64(), 48);
}

// Names match by exact case and only at the level asked, so "b" is not found from the root. An
// array is not searched by position, and a number has size 0.
TEST(JsonView, MissingKeysAndOtherKindsFindNothing) {
  const ParsedJson parsed(R"({"a":{"b":1},"list":[1]})");
  const JsonView root = *parsed.root();
  EXPECT_FALSE(root.find("b"));
  EXPECT_FALSE(root.contains("A"));
  EXPECT_EQ(root.find("a")->find("b")->int64(), 1);
  EXPECT_FALSE(root.find("list")->find("0"));
  EXPECT_EQ(root.find("a")->find("b")->size(), 0u);
  const ParsedJson repeated(R"({"a":1,"a":2})");
  EXPECT_EQ(repeated.root()->find("a")->int64(), 2);  // the last, as Json keeps it
}

// Among the refused texts are a cut-off object, a number too large for a double, a byte that is
// not valid UTF-8 and nesting one level past the limit. A plain -0 is refused wherever it stands,
// at the root of an array, in an object or after many items.
TEST(JsonView, RefusedTextHasNoRoot) {
  const std::string deep =
      std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']');
  for (const std::string& text :
       {std::string(R"({"a":)"), std::string(R"({"a":1e400})"), std::string("[-0]"),
        std::string(R"({"a":-0})"), std::string("[1,2,3,4,5,6,7,8,-0]"),
        std::string(R"([-0,{"b":[1,2.5,"-0"]},3,4,5,6])"), std::string("\"\xff\""), deep}) {
    SCOPED_TRACE(text.substr(0, 20));
    EXPECT_FALSE(ParsedJson(text).root());
  }
  // Exactly kMaxJsonDepth levels are still accepted, and so is a negative fraction that begins
  // with -0.
  EXPECT_TRUE(ParsedJson(std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']')).root());
  EXPECT_TRUE(ParsedJson("[-0.5]").root());
}

TEST(JsonView, FormsAreAlikeExactlyForValuesThatReadAlike) {
  const auto form = [](const std::string& text) {
    const ParsedJson parsed(text);
    std::string out;
    parsed.root()->appendForm(out);
    return out;
  };
  const std::string base = R"({"a":[1,"x",null,true],"b":{"c":2.5}})";
  // Blanks around the text are not part of the value, so they leave the form unchanged.
  EXPECT_EQ(form(base), form(" " + base + " "));
  // Each text differs from base in one respect. 1.0 is not 1, since one reads as a float and the
  // other as an integer, and swapped fields count as different because a walk would meet them in
  // another order.
  for (const char* other :
       {R"({"a":[1,"x",null,false],"b":{"c":2.5}})", R"({"a":[1,"y",null,true],"b":{"c":2.5}})",
        R"({"a":[1.0,"x",null,true],"b":{"c":2.5}})",
        R"({"a":[1,"x",null,true],"b":{"c":2.5},"d":0})",
        R"({"b":{"c":2.5},"a":[1,"x",null,true]})", R"({"a":[1,"x",null,true],"b":{"d":2.5}})",
        R"({"a":[[1],"x",null,true],"b":{"c":2.5}})",
        R"({"a":[1,"x\u0000",null,true],"b":{"c":2.5}})"}) {
    SCOPED_TRACE(other);
    EXPECT_NE(form(base), form(other));
  }
  // Long strings grow the form as it is written; a form is appended to what is there.
  const std::string longText =
      R"({"a":")" + std::string(300, 'x') + R"(","b":")" + std::string(40, 'y') + R"("})";
  // The "p" already in the string must survive in front of the form, even when the string has to
  // grow.
  std::string grown = "p";
  const ParsedJson parsed(longText);
  parsed.root()->appendForm(grown);
  EXPECT_EQ(grown, "p" + form(longText));
  EXPECT_NE(grown.find(std::string(300, 'x')), std::string::npos);
  const Json tree = Json::parse(base);
  std::string treeForm;
  JsonView(tree).appendForm(treeForm);
  // The form of a Json tree differs from that of parsed text even for the same content, so one
  // cannot be used to look up the other.
  EXPECT_NE(treeForm, form(base));
}

TEST(SharedReads, KeepsValuesOnlyWhileABulkReadIsOpen) {
  // Only the addresses of these two serve as kinds, so it does not matter that both hold 0.
  static const char kind = 0;
  static const char otherKind = 0;
  const auto value = std::make_shared<const int>(7);
  // No read is open yet, so the depth is 0 and keep drops the value.
  SharedReads::keep(&kind, "f", value);
  EXPECT_FALSE(SharedReads::find(&kind, "f"));
  {
    const SharedReads outer;
    SharedReads::keep(&kind, "f", value);
    {
      // Raises the depth to 2. Its end brings it back to 1, and the kept values are cleared only
      // at 0, so the value is still found afterwards.
      const SharedReads inner;
      EXPECT_EQ(SharedReads::find(&kind, "f"), value);
    }
    EXPECT_EQ(SharedReads::find(&kind, "f"), value);
    EXPECT_FALSE(SharedReads::find(&otherKind, "f"));
    EXPECT_FALSE(SharedReads::find(&kind, "g"));
  }
  // The end of outer brought the depth to 0 and emptied the list, so a new read starts with
  // nothing kept.
  const SharedReads again;
  EXPECT_FALSE(SharedReads::find(&kind, "f"));
}

// Three inner texts are parsed while the outer array is being walked. The walk must still reach
// all its items, and the outer name must read the same afterwards.
TEST(JsonView, ParsesNestWithoutDisturbingEachOther) {
  const ParsedJson outer(R"({"name":"outer","n":[1,2,3]})");
  std::vector<std::string> seen;
  outer.root()->find("n")->forEachItem([&](JsonView item) {
    const std::string text = R"({"name":"inner)" + std::to_string(item.int64()) + R"("})";
    const ParsedJson inner(text);
    seen.push_back(inner.root()->find("name")->string());
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"inner1", "inner2", "inner3"}));
  EXPECT_EQ(outer.root()->find("name")->string(), "outer");
}

}  // namespace
}  // namespace meridale
