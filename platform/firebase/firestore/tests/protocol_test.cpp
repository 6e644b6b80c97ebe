#include <gtest/gtest.h>

#include "local_store.h"
#include "protocol.h"

namespace meridale::firestore_detail {
namespace {

namespace v1 = google::firestore::v1;

TEST(ProtocolTest, TimestampsAreReadWithinTheProtocolsRange) {
  struct Case {
    std::int64_t seconds;
    std::int32_t nanos;
    const char* text;
  };
  const Case cases[] = {
      {1'750'000'000, 123'456'789, "2025-06-15T15:06:40.123456Z"},
      {0, 0, "1970-01-01T00:00:00.000000Z"},
      // Beyond the years 1 to 9999 (never sent by a sound server): held at the edge.
      {std::int64_t{1} << 62, 0, "9999-12-31T23:59:59.000000Z"},
      {-(std::int64_t{1} << 62), 0, "0001-01-01T00:00:00.000000Z"},
      {0, -5, "1970-01-01T00:00:00.000000Z"},
  };
  for (const auto& c : cases) {
    v1::Value value;
    value.mutable_timestamp_value()->set_seconds(c.seconds);
    value.mutable_timestamp_value()->set_nanos(c.nanos);
    EXPECT_EQ(fromValue(value), Json(c.text)) << c.seconds;
  }
}

TEST(ProtocolTest, ADocumentNameLosesOnlyTheRootAndItsSlash) {
  const std::string root = "projects/p/databases/(default)/documents";
  EXPECT_EQ(relativePath(root + "/users/u1", root), "users/u1");
  // Not below the root (never sent by a sound server): kept whole, and a character right after
  // the root is not cut in two.
  EXPECT_EQ(relativePath(root + "\xd1\x99/e1", root), root + "\xd1\x99/e1");
  EXPECT_EQ(relativePath(root + "/", root), root + "/");
  EXPECT_EQ(relativePath("other/c/d", root), "other/c/d");

  v1::Document document;
  document.set_name(root + "\xd1\x99nti/e1");
  const DocumentSnapshot snapshot = toSnapshot(document, root);
  EXPECT_EQ(snapshot.id, "e1");
  const auto cached = documentFromRecord(snapshot.path, documentRecord(snapshot));
  ASSERT_TRUE(cached.has_value());
  EXPECT_EQ(cached->path, snapshot.path);
}

}  // namespace
}  // namespace meridale::firestore_detail
