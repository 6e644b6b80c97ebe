// Metadata answers the storage emulator never gives, from a small local stand-in.
#include <firebase/firebase_storage.h>
#include <gtest/gtest.h>
#include <records/json.h>
#include <test_support/run_task.h>
#include <QHttpServer>
#include <QHttpServerResponse>

namespace meridale {
namespace {

using testing::runTask;

// The handler holds size by reference, so each request is answered with the value the loops below
// assigned last.
TEST(StorageFakeServiceTest, MetadataWithAnAbsurdSizeIsATypedError) {
  Json size;
  QHttpServer server;
  server.route("/v0/b/<arg>/o/<arg>", [&size](const QString&, const QString&) {
    const Json body = {{"bucket", "b"}, {"name", "p.png"}, {"size", size}};
    return QHttpServerResponse("application/json", QByteArray::fromStdString(body.dump()));
  });
  // Port 0 lets the system choose a free port, and listen returns it for the emulator host below,
  // so the server must listen before the storage is built.
  const auto port = server.listen(QHostAddress::LocalHost, 0);
  FirebaseStorage storage(
      FirebaseOptions{.projectId = "demo-meridale",
                      .storageBucket = "b",
                      .storageEmulatorHost = "127.0.0.1:" + std::to_string(port)},
      nullptr);
  // The values cover text and numbers. 1 << 60 would still fit a signed 64-bit integer, so it
  // probes an upper limit and not an overflow.
  for (const Json& absurd : {Json("99999999999999999999"), Json("-5"), Json("12abc"), Json(""),
                             Json(-5), Json(1e30), Json(std::uint64_t{1} << 60), Json(true)}) {
    size = absurd;
    try {
      runTask(storage.getMetadata("p.png"));
      // ADD_FAILURE records the failure without leaving the loop, so one accepted value does not
      // hide the next.
      ADD_FAILURE() << "accepted " << absurd.dump();
    } catch (const StorageException& error) {
      EXPECT_EQ(error.code(), "unknown") << absurd.dump();
    }
  }
  for (const auto& [sent, bytes] : {std::pair{Json("1234"), 1234}, std::pair{Json(77), 77}}) {
    size = sent;
    EXPECT_EQ(runTask(storage.getMetadata("p.png")).size, bytes) << sent.dump();
  }
}

}  // namespace
}  // namespace meridale
