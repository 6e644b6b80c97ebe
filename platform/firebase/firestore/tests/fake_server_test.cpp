// Answers the emulator never gives, from a small in-process server of the same protocol.
#include <firestore/firebase_firestore.h>
#include <google/firestore/v1/firestore.grpc.pb.h>
#include <grpcpp/grpcpp.h>
#include <gtest/gtest.h>
#include <test_support/event_loop.h>
#include <test_support/run_task.h>

#include "firestore_cloud.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace meridale {
namespace {

namespace v1 = google::firestore::v1;
using testing::runTask;
using testing::waitUntil;

// Answers every read with another document than asked for, counts documents on every listen
// stream that it never sends, takes writes only with the token "fresh" (or none at all), and
// answers the next `cancelCommits` writes "cancelled".
class OddService final : public v1::Firestore::Service {
 public:
  // The call is counted before anything else, so cancelled and refused attempts show in `commits`
  // too. The cancel budget is spent next, without a look at the token; only after that does the
  // authorization decide.
  grpc::Status Commit(grpc::ServerContext* context, const v1::CommitRequest*,
                      v1::CommitResponse* response) override {
    ++commits;
    if (cancelCommits > 0) {
      --cancelCommits;
      return grpc::Status(grpc::StatusCode::CANCELLED, "the call was cancelled");
    }
    const auto& metadata = context->client_metadata();
    const auto found = metadata.find("authorization");
    // All three must hold: the header is there, it is exactly the bearer form of the token, and
    // `refuseAll` is off. With `refuseAll` on, even "fresh" is answered as unauthenticated.
    const bool fresh = found != metadata.end() && found->second == "Bearer fresh" && !refuseAll;
    if (!fresh) return grpc::Status(grpc::StatusCode::UNAUTHENTICATED, "token expired");
    response->mutable_commit_time()->set_seconds(1);
    return grpc::Status::OK;
  }

  grpc::Status GetDocument(grpc::ServerContext*, const v1::GetDocumentRequest* request,
                           v1::Document* document) override {
    document->set_name(request->name() + "-other");
    return grpc::Status::OK;
  }

  // Sends three answers: CURRENT for target 1, a read time, and a filter that claims five
  // documents though none was sent. The target id is fixed rather than taken from the request, so
  // this suits a client whose target is number 1.
  grpc::Status Listen(
      grpc::ServerContext*,
      grpc::ServerReaderWriter<v1::ListenResponse, v1::ListenRequest>* stream) override {
    ++listens;
    v1::ListenRequest request;
    if (!stream->Read(&request)) return grpc::Status::OK;
    v1::ListenResponse response;
    auto* change = response.mutable_target_change();
    change->set_target_change_type(v1::TargetChange::CURRENT);
    change->add_target_ids(1);
    change->set_resume_token("t");
    stream->Write(response);
    response.Clear();
    // Without target ids a target change concerns every target of the stream, so this read time
    // makes a consistent point.
    response.mutable_target_change()->mutable_read_time()->set_seconds(1);
    stream->Write(response);
    response.Clear();
    response.mutable_filter()->set_target_id(1);
    response.mutable_filter()->set_count(5);
    stream->Write(response);
    // Holds the stream open until the client ends it; returning here would close it from the
    // server's side and give the client another reason to reopen.
    while (stream->Read(&request)) {
    }
    return grpc::Status::OK;
  }

  // Atomic because gRPC's own threads run the handlers while the test's thread sets and reads
  // these.
  std::atomic<int> listens{0};
  std::atomic<bool> refuseAll{false};
  std::atomic<int> commits{0};
  std::atomic<int> cancelCommits{0};
};

class FakeServerTest : public ::testing::Test {
 protected:
  // Port 0 lets the system pick a free port, and `port` is filled in only by BuildAndStart, so the
  // client's options must be made after it.
  void SetUp() override {
    grpc::ServerBuilder builder;
    int port = 0;
    builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &port);
    builder.RegisterService(&service_);
    server_ = builder.BuildAndStart();
    ASSERT_TRUE(server_);
    FirebaseOptions options;
    options.projectId = "demo-meridale";
    options.firestoreEmulatorHost = "127.0.0.1:" + std::to_string(port);
    client_ = std::make_unique<FirebaseFirestore>(options, nullptr);
  }

  // The client goes first: its open streams end with it, and Shutdown without a deadline waits for
  // running handlers, such as a Listen still reading.
  void TearDown() override {
    client_.reset();
    server_->Shutdown();
  }

  // Declared before server_, and so destroyed after it, because the server keeps only a pointer to
  // the service.
  OddService service_;
  std::unique_ptr<grpc::Server> server_;
  std::unique_ptr<FirebaseFirestore> client_;
};

TEST_F(FakeServerTest, AReadAnsweredWithAnotherDocumentIsRefused) {
  EXPECT_EQ(testing::failureCode(client_->doc("accounts/u1").get()), "internal");
  EXPECT_EQ(testing::failureCode(client_->doc("accounts/u1").get(Source::cache)), "unavailable")
      << "nothing was cached";
}

TEST_F(FakeServerTest, AWriteRefusedForItsTokenIsSentOnceMoreWithAFreshOne) {
  int forced = 0;
  client_->setTokenSource([&forced](bool force) -> QCoro::Task<std::optional<std::string>> {
    if (force) ++forced;
    co_return std::string(force ? "fresh" : "stale");
  });
  // Takes two commits: "stale" is refused, the forced token "fresh" is taken, and the caller hears
  // only of the success.
  EXPECT_EQ(testing::failureCode(client_->doc("accounts/u1").set({{"n", 1}})), "ok");
  EXPECT_EQ(forced, 1);
  // Refused again with the fresh token: that is the answer.
  service_.refuseAll = true;
  EXPECT_EQ(testing::failureCode(client_->doc("accounts/u1").set({{"n", 2}})), "unauthenticated");
  // This write began with "stale" again and forced one token of its own; a count of three would
  // mean it was retried more than once.
  EXPECT_EQ(forced, 2);
}

TEST_F(FakeServerTest, AWriteTheServerCancelledIsSentAgainUntilItIsTaken) {
  client_->setTokenSource(
      [](bool) -> QCoro::Task<std::optional<std::string>> { co_return std::string("fresh"); });
  service_.cancelCommits = 2;
  EXPECT_EQ(testing::failureCode(client_->doc("accounts/u1").set({{"n", 1}})), "ok");
  // Two cancelled attempts and the accepted one make three, all for a single write of the caller.
  EXPECT_EQ(service_.commits, 3);
  EXPECT_EQ(service_.cancelCommits, 0);
}

TEST_F(FakeServerTest, AListenerWhoseCountNeverMatchesBacksOff) {
  auto registration =
      client_->doc("accounts/u1")
          .snapshots([](const DocumentSnapshot&) {}, [](const FirestoreException&) {});
  // Reopened at once, then after one and two seconds: a few streams, not thousands.
  waitUntil([] { return false; }, std::chrono::milliseconds(2500));
  // The streams open at about 0, 0, 1 and 3 seconds, so about three fall within the 2.5 seconds;
  // the bounds leave room for one either way.
  EXPECT_GE(service_.listens.load(), 2);
  EXPECT_LE(service_.listens.load(), 4);
}

// Answers a document listener as the emulator does for a target added while it applies a
// commit: the document's deletion from the first read, then the commit's version of it, then
// consistent points, but never a CURRENT for the target.
class NeverCurrentService final : public v1::Firestore::Service {
 public:
  grpc::Status Listen(
      grpc::ServerContext*,
      grpc::ServerReaderWriter<v1::ListenResponse, v1::ListenRequest>* stream) override {
    v1::ListenRequest request;
    if (!stream->Read(&request)) return grpc::Status::OK;
    // The name comes from the request, so the answers fit whatever document the client listens to;
    // the target must name documents, not a query.
    const std::string name = request.add_target().documents().documents(0);
    v1::ListenResponse response;
    response.mutable_target_change()->set_target_change_type(v1::TargetChange::ADD);
    response.mutable_target_change()->add_target_ids(1);
    stream->Write(response);
    response.Clear();
    response.mutable_document_delete()->set_document(name);
    // The deletion is dated 10 and the document 11, and the first consistent point is 11, so by
    // then the document is the newer state.
    response.mutable_document_delete()->mutable_read_time()->set_seconds(10);
    stream->Write(response);
    response.Clear();
    auto* document = response.mutable_document_change()->mutable_document();
    document->set_name(name);
    (*document->mutable_fields())["n"].set_integer_value(1);
    document->mutable_create_time()->set_seconds(11);
    document->mutable_update_time()->set_seconds(11);
    response.mutable_document_change()->add_target_ids(1);
    stream->Write(response);
    for (const int seconds : {11, 12}) {
      response.Clear();
      response.mutable_target_change()->mutable_read_time()->set_seconds(seconds);
      stream->Write(response);
    }
    while (stream->Read(&request)) {
    }
    return grpc::Status::OK;
  }
};

TEST(FakeServerListenTest, ADocumentTargetTheServerNeverCallsCurrentStillShowsWhatItSent) {
  NeverCurrentService service;
  grpc::ServerBuilder builder;
  int port = 0;
  builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &port);
  builder.RegisterService(&service);
  const auto server = builder.BuildAndStart();
  ASSERT_TRUE(server);
  FirebaseOptions options;
  options.projectId = "demo-meridale";
  options.firestoreEmulatorHost = "127.0.0.1:" + std::to_string(port);
  {
    // The inner scope ends the client before Shutdown, which waits for the Listen call the client
    // holds open.
    FirebaseFirestore client(options, nullptr);
    std::vector<DocumentSnapshot> seen;
    auto registration =
        client.doc("configs/database")
            .snapshots([&](const DocumentSnapshot& s) { seen.push_back(s); },
                       [](const FirestoreException& e) { ADD_FAILURE() << e.what(); });
    ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }, std::chrono::seconds(10)));
    EXPECT_EQ(seen.size(), 1u) << "one snapshot: the document as of the first consistent point";
    EXPECT_TRUE(seen.back().exists);
    EXPECT_EQ(seen.back().data, (Json{{"n", 1}}));
    EXPECT_FALSE(seen.back().metadata.isFromCache);
    registration.remove();
  }
  server->Shutdown();
}

}  // namespace
}  // namespace meridale
