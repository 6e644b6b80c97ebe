/*
 * Checks what field paths print as and which field paths, document paths, collection paths and
 * limits throw, using a client that only builds references.
 */
#include <firestore/firebase_firestore.h>
#include <gtest/gtest.h>

namespace meridale {
namespace {

TEST(FieldPathTest, CanonicalFormQuotesWhatIsNotAnIdentifier) {
  // A string is split at its dots, while of() takes each segment as it stands, so {"tags", "a.b"}
  // stays two segments and the second needs backticks. Inside the backticks a backtick or
  // backslash gets a backslash in front.
  const std::vector<std::pair<FieldPath, std::string>> cases = {
      {"users", "users"},
      {"tags.work", "tags.work"},
      {FieldPath::of({"tags", "a.b"}), "tags.`a.b`"},
      {FieldPath::of({"tags", "x`y\\z"}), "tags.`x\\`y\\\\z`"},
      {FieldPath::of({"tags", "9lives"}), "tags.`9lives`"},
      {FieldPath::of({"_id2"}), "_id2"},
  };
  for (const auto& [path, canonical] : cases) EXPECT_EQ(path.canonical(), canonical);
  EXPECT_THROW(FieldPath("a..b"), FirestoreException);
  EXPECT_THROW(FieldPath::of({"tags", ""}), FirestoreException);
}

TEST(FirestorePathTest, PathsOfTheWrongShapeAreRefused) {
  FirebaseFirestore firestore(
      FirebaseOptions{.projectId = "demo-meridale", .firestoreEmulatorHost = "127.0.0.1:1"},
      nullptr);
  EXPECT_EQ(firestore.doc("accounts/u1").id(), "u1");
  EXPECT_EQ(firestore.collection("entities").doc("e1").path(), "entities/e1");
  EXPECT_EQ(firestore.doc("a/b/c/d").parent().path(), "a/b/c");
  // Covers an odd number of segments, empty segments from a leading, trailing or doubled slash,
  // the ".." segment, and an id of the form __x__, which Firestore reserves.
  for (const std::string bad :
       {"accounts", "accounts/", "/accounts/u1", "a//b", "a/b/c", "a/..", "a/__x__"}) {
    EXPECT_THROW(firestore.doc(bad), FirestoreException) << bad;
  }
  EXPECT_THROW(firestore.collection("a/b"), FirestoreException);
  // An id is one segment: a slash in it would reach another collection.
  EXPECT_THROW(firestore.collection("entities").doc("x/accounts/u2"), FirestoreException);
  EXPECT_THROW(firestore.collection("entities").limit(0), FirestoreException);
}

}  // namespace
}  // namespace meridale
