#include <gtest/gtest.h>

#include "local_writes.h"

namespace meridale::firestore_detail {
namespace {

// Leaves `kind` alone and so relies on a default-constructed DocumentWrite being a set.
DocumentWrite set(Json data, bool merge = false) {
  DocumentWrite write;
  write.path = "accounts/u1";
  write.data = std::move(data);
  write.merge = merge;
  return write;
}

DocumentWrite remove() {
  DocumentWrite write;
  write.kind = DocumentWrite::Kind::remove;
  write.path = "accounts/u1";
  return write;
}

DocumentWrite update(std::vector<FieldUpdate> updates) {
  return {DocumentWrite::Kind::update, "accounts/u1", nullptr, false, std::move(updates)};
}

TEST(LocalWritesTest, WritesApplyToTheLocalCopyAsTheServerWould) {
  // The key "b.c" holds a dot on purpose: the dotted string "tags.b.c" would mean three segments
  // and miss it, so the update case has to reach it through FieldPath::of.
  const Json account = {{"entityIds", {"a", "b"}}, {"tags", {{"a", {"x"}}, {"b.c", {"y"}}}}};
  struct Case {
    const char* name;
    DocumentWrite write;
    // No value means that the document does not exist, before or after the write.
    std::optional<Json> before;
    std::optional<Json> after;
  };
  std::vector<Case> cases;
  cases.push_back({"set replaces", set({{"n", 1}}), account, Json{{"n", 1}}});
  cases.push_back(
      {"merge keeps other fields, also inside maps", set({{"tags", {{"z", {"w"}}}}}, true), account,
       Json{{"entityIds", {"a", "b"}}, {"tags", {{"a", {"x"}}, {"b.c", {"y"}}, {"z", {"w"}}}}}});
  cases.push_back({"merge creates", set({{"n", 1}}, true), std::nullopt, Json{{"n", 1}}});
  cases.push_back({"update by literal segments and field delete",
                   update({{FieldPath::of({"tags", "b.c"}), FieldValue::deleteField()},
                           {FieldPath::of({"tags", "d"}), FieldValue::of({"v"})}}),
                   account,
                   Json{{"entityIds", {"a", "b"}}, {"tags", {{"a", {"x"}}, {"d", {"v"}}}}}});
  // Union of b and c onto [a, b] appends only c, giving [a, b, c]. Removing x from [x] leaves an
  // empty array; the field itself stays.
  cases.push_back(
      {"array union adds only what is missing; remove takes every copy",
       update({{"entityIds", FieldValue::arrayUnion({"b", "c"})},
               {"tags.a", FieldValue::arrayRemove({"x"})}}),
       account,
       Json{{"entityIds", {"a", "b", "c"}}, {"tags", {{"a", Json::array()}, {"b.c", {"y"}}}}}});
  // The counterpart of "merge creates": an update needs an existing document, a merge does not.
  cases.push_back({"update of a missing document changes nothing",
                   update({{"n", FieldValue::of(1)}}), std::nullopt, std::nullopt});
  cases.push_back({"delete", remove(), account, std::nullopt});
  for (const auto& c : cases) EXPECT_EQ(applyWrite(c.write, c.before), c.after) << c.name;
}

TEST(LocalWritesTest, QueryFiltersMatchLikeTheServers) {
  FirebaseFirestore firestore(
      FirebaseOptions{.projectId = "demo-meridale", .firestoreEmulatorHost = "127.0.0.1:1"},
      nullptr);
  // Both filters must hold: the row with id u1 is refused by the second although its users contain
  // u1.
  const auto shared = firestore.collection("entities")
                          .whereArrayContains("users", "u1")
                          .whereNotEqualTo("id", "u1");
  EXPECT_TRUE(matchesQuery(shared, {{"id", "e1"}, {"users", {"u2", "u1"}}}));
  EXPECT_FALSE(matchesQuery(shared, {{"id", "u1"}, {"users", {"u1"}}}));
  EXPECT_FALSE(matchesQuery(shared, {{"id", "e1"}, {"users", {"u2"}}}));
  // Not-equal leaves out documents without the field.
  EXPECT_FALSE(matchesQuery(shared, {{"users", {"u1"}}}));
  const auto mine = firestore.collection("reminders").whereEqualTo("userId", "u1");
  EXPECT_TRUE(matchesQuery(mine, {{"userId", "u1"}}));
  EXPECT_FALSE(matchesQuery(mine, {{"userId", "u2"}}));
  // Ordering by a field leaves out documents without it; ordering by id needs no field.
  const auto ordered = mine.orderBy("time");
  // An explicit null counts as having the field, so this document stays in the ordered result
  // while the one without "time" drops out.
  EXPECT_TRUE(matchesQuery(ordered, {{"userId", "u1"}, {"time", nullptr}}));
  EXPECT_FALSE(matchesQuery(ordered, {{"userId", "u1"}}));
  EXPECT_TRUE(matchesQuery(mine.orderBy(FieldPath::documentId()), {{"userId", "u1"}}));
}

}  // namespace
}  // namespace meridale::firestore_detail
