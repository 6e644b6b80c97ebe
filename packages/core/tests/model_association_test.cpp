/*
 * Tests the links of an account to outside services and address books. Association::fromJson picks
 * the concrete class from the "type" key, and that class then reads its own keys strictly and
 * writes them in a fixed order. Links are held through shared pointers to the base type, so value
 * comparisons have to dereference them. The later tests cover the helpers that find, replace or
 * remove the first link of a given kind in a list, where comparing the pointers shows which
 * element was affected.
 */
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include <core/model/associations_ext.h>

namespace meridale {
namespace {

// Common keys come out first (id, type, name, photoUrl), then those of the kind. Absent optional
// strings are written as null and absent lists as [], so the output has the same keys however
// little the input held.
TEST(AssociationJsonTest, ReadsEachKindAndWritesItsKeysInOrder) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {R"({"type":"github","id":"1","name":"Ann","username":"ann"})",
       R"({"id":"1","type":"github","name":"Ann","photoUrl":null,"username":"ann"})"},
      {R"({"type":"contactInfo","id":"c","name":"Bo","platformOrigin":"iOS"})",
       R"({"id":"c","type":"contactInfo","name":"Bo","photoUrl":null,"platformOrigin":"iOS",)"
       R"("emails":[],"phoneNumbers":[]})"},
      {R"({"phoneNumbers":["+1"],"emails":["b@x","a@x"],"photoUrl":"p","platformOrigin":"android",)"
       R"("name":"Bo","id":"c","type":"contactInfo"})",
       R"({"id":"c","type":"contactInfo","name":"Bo","photoUrl":"p","platformOrigin":"android",)"
       R"("emails":["b@x","a@x"],"phoneNumbers":["+1"]})"},
      {R"({"type":"slack","id":"U1","name":"Cy","teamId":"T","teamName":null})",
       R"({"id":"U1","type":"slack","name":"Cy","photoUrl":null,"teamId":"T","teamName":null,)"
       R"("timeZone":null})"},
      // "username" is not a key of a Discord link and is ignored.
      {R"({"type":"discord","id":"d","name":"Di","serverId":"s","username":"x"})",
       R"({"id":"d","type":"discord","name":"Di","photoUrl":null,"serverId":"s"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    const AssociationPtr link = Association::fromJson(Json::parse(c.in));
    EXPECT_EQ(link->toJson().dump(), c.out);
    // Both sides are dereferenced to compare contents; the two reads make separate objects, so
    // their pointers would differ.
    EXPECT_EQ(*Association::fromJson(link->toJson()), *link);
  }
  EXPECT_EQ(Association::fromJson(Json::parse(cases[0].in))->type(), AssociationType::github);
}

// The error names the concrete link class, not Association. Each class has its own reading order,
// and that order decides which key is reported when several are bad: the Discord row lacks name
// and id and has a numeric serverId, yet name is named.
TEST(AssociationJsonTest, StrictReadersNameTheKindAndTheFirstFailingKey) {
  const struct {
    const char* in;
    const char* className;
    const char* key;
  } cases[] = {
      {R"({"type":"contactInfo","id":"c","name":"Bo"})", "ContactLink", "platformOrigin"},
      {R"({"type":"contactInfo","id":"c","name":"Bo","platformOrigin":null})", "ContactLink",
       "platformOrigin"},
      {R"({"type":"contactInfo","id":"c","name":"Bo","platformOrigin":"web"})", "ContactLink",
       "platformOrigin"},
      // The reading order puts "platformOrigin" before "name".
      {R"({"type":"contactInfo","id":"c","platformOrigin":"x"})", "ContactLink", "platformOrigin"},
      {R"({"type":"contactInfo","id":"c","name":"B","platformOrigin":"iOS","emails":["a",1]})",
       "ContactLink", "emails"},
      {R"({"type":"contactInfo","id":"c","name":"B","platformOrigin":"iOS","phoneNumbers":"1"})",
       "ContactLink", "phoneNumbers"},
      {R"({"type":"slack","id":"U1","name":"Cy","teamId":5})", "SlackLink", "teamId"},
      {R"({"type":"slack","name":"Cy"})", "SlackLink", "id"},
      // Discord reads "name" first.
      {R"({"type":"discord","serverId":1})", "DiscordLink", "name"},
      {R"({"type":"discord","name":"Di","id":"d"})", "DiscordLink", "serverId"},
      {R"({"type":"github","id":"1","name":"Ann","photoUrl":false,"username":"a"})", "GithubLink",
       "photoUrl"},
      {R"({"type":"github","id":"1","name":"Ann"})", "GithubLink", "username"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    try {
      Association::fromJson(Json::parse(c.in));
      ADD_FAILURE() << "read without error";
    } catch (const DecodingError& e) {
      EXPECT_EQ(e.className(), c.className);
      EXPECT_EQ(e.key(), c.key);
    }
  }
  // platformOrigin is required for a contact, and the error's cause lists the accepted values, so
  // the message tells what would have been valid.
  try {
    Association::fromJson(Json::parse(R"({"type":"contactInfo","id":"c","name":"B"})"));
    ADD_FAILURE() << "read without error";
  } catch (const DecodingError& e) {
    EXPECT_NE(e.cause().find("android, iOS"), std::string::npos) << e.cause();
  }
}

// The type is read before a link class is chosen. A missing or non-string type raises the JSON
// library's type error, and an unknown name raises invalid_argument, so code that handles bad
// links has to catch these besides DecodingError.
TEST(AssociationJsonTest, ABadTypeIsATypeOrArgumentErrorNotADecodingError) {
  EXPECT_THROW(Association::fromJson(Json::parse(R"({"id":"1"})")), Json::type_error);
  EXPECT_THROW(Association::fromJson(Json::parse(R"({"type":3})")), Json::type_error);
  EXPECT_THROW(Association::fromJson(Json::parse(R"({"type":"email","id":"1"})")),
               std::invalid_argument);
}

TEST(AssociationTest, ComparesByKindAndEveryFieldInOrder) {
  // All three links agree except in the order of the emails, which alone makes ab and ba unequal.
  const ContactLink ab("c", "Bo", std::nullopt, ContactPlatformOrigin::iOS, {"a", "b"});
  const ContactLink ba("c", "Bo", std::nullopt, ContactPlatformOrigin::iOS, {"b", "a"});
  const ContactLink ab2("c", "Bo", std::nullopt, ContactPlatformOrigin::iOS, {"a", "b"});
  EXPECT_FALSE(ab == ba);
  EXPECT_TRUE(ab == ab2);
  EXPECT_EQ(ab.hash(), ab2.hash());
  // Same common fields, different kinds.
  EXPECT_FALSE(GithubLink("1", "A", std::nullopt, "x") == DiscordLink("1", "A", std::nullopt, "x"));
}

// Three contacts and one link of another kind, enough to tell "first of its kind" from "first in
// the list". GoogleTest builds a new fixture for each test, so changes don't carry over.
class AssociationsExtTest : public ::testing::Test {
 protected:
  AssociationPtr contactA =
      std::make_shared<ContactLink>("A", "Ann", std::nullopt, ContactPlatformOrigin::android);
  AssociationPtr slack = std::make_shared<SlackLink>("S", "Sam");
  AssociationPtr contactB =
      std::make_shared<ContactLink>("B", "Bo", std::nullopt, ContactPlatformOrigin::iOS);
  AssociationPtr contactC =
      std::make_shared<ContactLink>("C", "Cy", std::nullopt, ContactPlatformOrigin::iOS);
};

// When a list holds several links of one kind, only the first is touched; contactB stays where it
// is throughout.
TEST_F(AssociationsExtTest, FindRemoveAndReplaceTheFirstOfAKind) {
  Associations list{contactA, slack, contactB};
  EXPECT_EQ(findTyped<ContactLink>(list), contactA);
  EXPECT_EQ(findTyped<SlackLink>(list), slack);
  EXPECT_EQ(findTyped<GithubLink>(list), nullptr);
  EXPECT_EQ(findTyped(list), contactA);  // no kind: every element qualifies
  EXPECT_EQ(findWithType(list), contactA);

  // Works on a copy, so that the removal below still starts from the original list. The copy
  // shares the link objects; replacing swaps the pointer in the first slot and leaves the order as
  // it was.
  Associations replaced = list;
  EXPECT_TRUE(replaceOrAddTyped<ContactLink>(replaced, contactC));
  EXPECT_EQ(replaced, (Associations{contactC, slack, contactB}));

  // The removed link is handed back to the caller, and the elements behind it move up.
  EXPECT_EQ(removeTyped<ContactLink>(list), contactA);
  EXPECT_EQ(list, (Associations{slack, contactB}));
}

// The case where no element matches: find and remove answer with null, and replace falls back to
// adding at the end.
TEST_F(AssociationsExtTest, WithoutThatKindReplaceAppendsAndRemoveChangesNothing) {
  Associations list{slack};
  EXPECT_EQ(removeTyped<ContactLink>(list), nullptr);
  EXPECT_EQ(list, Associations{slack});
  // Called without a kind, findWithType passes over the Slack link, unlike findTyped, for which
  // any element would do.
  EXPECT_EQ(findWithType(list), nullptr);
  // True here as well as after a real replacement, so the result doesn't tell the two apart.
  EXPECT_TRUE(replaceOrAddTyped<ContactLink>(list, contactC));
  EXPECT_EQ(list, (Associations{slack, contactC}));
}

}  // namespace
}  // namespace meridale
