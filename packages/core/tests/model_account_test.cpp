/*
 * Pins down the JSON form of an account and the rules of its value type. Parsed text goes through
 * fromJson to an Account and back out through toJson, whose dump is compared as text, so key order
 * counts along with the values. Bad input has to raise a DecodingError that names the class and
 * the first key to fail. The remaining tests build accounts directly and check how tag slots
 * relate to the entity list, what equality and hash take into account, and what copyWith leaves
 * alone.
 */
#include <string>

#include <gtest/gtest.h>

#include <core/model/account.h>

namespace meridale {
namespace {

// Missing and null keys are treated alike: names become null, lists and tags empty, and flags take
// their defaults. Those defaults aren't uniform: isEarlyAccessUser is true, the other two flags
// are false.
TEST(AccountJsonTest, ReadsDefaultsAndWritesEveryKeyInOrder) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      // Nothing but the id: no consent to promotional messages is assumed.
      {R"({"id":"u1"})",
       R"({"id":"u1","name":null,"email":null,"entityIds":[],"favorites":[],)"
       R"("receivePromotionalMedia":false,"isEarlyAccessUser":true,"tags":{},"debugUser":false})"},
      {R"({"id":"u1","name":null,"email":null,"entityIds":null,"favorites":null,)"
       R"("receivePromotionalMedia":null,"isEarlyAccessUser":null,"tags":null,"debugUser":null})",
       R"({"id":"u1","name":null,"email":null,"entityIds":[],"favorites":[],)"
       R"("receivePromotionalMedia":false,"isEarlyAccessUser":true,"tags":{},"debugUser":false})"},
      {R"({"debugUser":true,"tags":{"e2":["work"],"e1":[]},"isEarlyAccessUser":false,)"
       R"("receivePromotionalMedia":true,"favorites":["e2"],"entityIds":["e2","e1"],)"
       R"("email":"a@x","name":"Ann","id":"u1"})",
       R"({"id":"u1","name":"Ann","email":"a@x","entityIds":["e2","e1"],"favorites":["e2"],)"
       R"("receivePromotionalMedia":true,"isEarlyAccessUser":false,"tags":{"e2":["work"],"e1":[]},)"
       R"("debugUser":true})"},
      {R"({"id":"u1","receivePromotionalMedia":false,"isEarlyAccessUser":true})",
       R"({"id":"u1","name":null,"email":null,"entityIds":[],"favorites":[],)"
       R"("receivePromotionalMedia":false,"isEarlyAccessUser":true,"tags":{},"debugUser":false})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    const Account account = Account::fromJson(Json::parse(c.in));
    // A text comparison, so it relies on the JSON type keeping insertion order. Keys come out in a
    // fixed order whatever the input's order, whereas tag slots keep theirs: "e2" stays ahead of
    // "e1".
    EXPECT_EQ(account.toJson().dump(), c.out);
    // Writing fills in the defaults, and reading them back must give an equal account, so a
    // default can't change its meaning on a round trip.
    EXPECT_EQ(Account::fromJson(account.toJson()), account);
  }
}

// Keys are checked in the reader's order, not the document's: with both debugUser and entityIds
// wrong, entityIds is named although it comes second in the text. An error deep inside a value,
// such as the 2 in {"e1":["a",2]}, is reported under its top-level key, "tags".
TEST(AccountJsonTest, FirstFailingKeyIsNamed) {
  const struct {
    const char* in;
    const char* key;
  } cases[] = {
      {R"({})", "id"},
      {R"({"id":null})", "id"},
      {R"({"id":7})", "id"},
      {R"({"id":"u","name":1})", "name"},
      {R"({"id":"u","email":false})", "email"},
      {R"({"id":"u","entityIds":"e1"})", "entityIds"},
      {R"({"id":"u","favorites":[1]})", "favorites"},
      {R"({"id":"u","receivePromotionalMedia":"yes"})", "receivePromotionalMedia"},
      {R"({"id":"u","isEarlyAccessUser":0})", "isEarlyAccessUser"},
      {R"({"id":"u","tags":[]})", "tags"},
      {R"({"id":"u","tags":{"e1":null}})", "tags"},
      {R"({"id":"u","tags":{"e1":"work"}})", "tags"},
      {R"({"id":"u","tags":{"e1":["a",2]}})", "tags"},
      {R"({"id":"u","debugUser":"no"})", "debugUser"},
      {R"({"id":"u","debugUser":1,"entityIds":1})", "entityIds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    try {
      Account::fromJson(Json::parse(c.in));
      // Reached only if nothing was thrown. It records the failure without ending the test, so the
      // remaining rows still run.
      ADD_FAILURE() << "read without error";
    } catch (const DecodingError& e) {
      EXPECT_EQ(e.className(), "Account");
      EXPECT_EQ(e.key(), c.key);
    }
  }
}

// A slot is orphaned when its key isn't among the entity ids, even if it holds no tags. The result
// follows the tag map's insertion order, not the alphabet: slots e4, e3, e1 with entities e1 and
// e2 give e4, e3.
TEST(AccountTest, OrphanedTagSlotsAreTagKeysOffTheBoardInMapOrder) {
  const struct {
    std::vector<std::string> entityIds;
    EntityTags tags;
    std::vector<std::string> orphaned;
  } cases[] = {
      {{"e1", "e2"}, {{"e2", {"a"}}, {"e3", {}}, {"e4", {"b"}}}, {"e3", "e4"}},
      {{"e1", "e2"}, {{"e4", {}}, {"e3", {}}, {"e1", {}}}, {"e4", "e3"}},
      {{"e1"}, {{"e1", {"a"}}}, {}},
      {{}, {}, {}},
      {{}, {{"e1", {}}}, {"e1"}},
  };
  for (const auto& c : cases) {
    const Account account({.id = "u", .entityIds = c.entityIds, .tags = c.tags});
    EXPECT_EQ(account.orphanedTagSlots(), c.orphaned);
  }
}

// The three lookups cover an empty slot, a filled one and a missing one; the first and last both
// count as having no tags. No entity ids are set, so the answer comes from the tags alone.
TEST(AccountTest, EntityHasTagsOnlyWithANonEmptySlot) {
  const Account account({.id = "u", .tags = {{"e1", {}}, {"e2", {"work"}}}});
  EXPECT_FALSE(account.entityHasTags("e1"));
  EXPECT_TRUE(account.entityHasTags("e2"));
  EXPECT_FALSE(account.entityHasTags("e3"));
}

TEST(AccountTest, EqualityAndCopies) {
  const Account base({.id = "u",
                      .name = "Ann",
                      .email = "a@x",
                      .entityIds = {"e1", "e2"},
                      .favorites = {"e1"},
                      .receivePromotionalMedia = true,
                      .isEarlyAccessUser = true,
                      .tags = {{"e1", {"a"}}, {"e2", {"b"}}},
                      .debugUser = true});
  // Differs from base in two ways at once, the order of entityIds and the order of the tag slots;
  // restoring only the first then isolates the effect of the second.
  Account::Fields reordered{.id = "u",
                            .name = "Ann",
                            .email = "a@x",
                            .entityIds = {"e2", "e1"},
                            .favorites = {"e1"},
                            .receivePromotionalMedia = true,
                            .isEarlyAccessUser = true,
                            .tags = {{"e2", {"b"}}, {"e1", {"a"}}},
                            .debugUser = true};
  EXPECT_NE(Account(reordered), base);  // board order matters
  reordered.entityIds = {"e1", "e2"};
  EXPECT_EQ(Account(reordered), base);  // tag slots compare by content
  // Since slot order doesn't affect equality, the hash must not depend on it either, or equal
  // accounts would land in different hash buckets.
  EXPECT_EQ(Account(reordered).hash(), base.hash());

  // Only the fields given are replaced. Tags aren't pruned to match the new entity list, so e1 and
  // e2 keep their slots here and now count as orphaned.
  const Account moved = base.copyWith({.entityIds = std::vector<std::string>{"e3"}});
  EXPECT_EQ(moved.entityIds(), std::vector<std::string>{"e3"});
  EXPECT_EQ(moved.name(), "Ann");
  EXPECT_EQ(moved.email(), "a@x");
  EXPECT_EQ(moved.tags(), base.tags());
  EXPECT_EQ(moved.favorites(), base.favorites());
  EXPECT_TRUE(moved.receivePromotionalMedia());
  EXPECT_TRUE(moved.isEarlyAccessUser());
  EXPECT_TRUE(moved.debugUser());
  EXPECT_EQ(base.copyWith({.id = "v", .name = "Bo"}).toJson()["name"], "Bo");
}

}  // namespace
}  // namespace meridale
