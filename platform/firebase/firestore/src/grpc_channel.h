#pragma once

#include <firebase/firebase_options.h>
#include <google/firestore/v1/firestore.grpc.pb.h>
#include <grpcpp/grpcpp.h>
#include <qcoro6/qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "firestore/firestore_exception.h"

namespace meridale::firestore_detail {

// The connection to the database of one project: plain to a local emulator, TLS to the real
// service. Thread-safe; shared by the UI-side client and its worker threads.
class GrpcChannel {
 public:
  explicit GrpcChannel(const FirebaseOptions& options);

  // "projects/<id>/databases/(default)"
  const std::string& database() const { return database_; }
  // "projects/<id>/databases/(default)/documents"
  const std::string& documentsRoot() const { return documentsRoot_; }
  bool isEmulator() const { return emulator_; }

  // The open connection, held by every call and stream while it runs. The library's threads
  // and timers wake every second as long as any channel of it exists, so the channel is closed
  // when the last call that holds it ends (a laptop offline, a signed-out home without streams)
  // and opened afresh by the next one, which then also connects without waiting out a back-off.
  class Open {
   public:
    google::firestore::v1::Firestore::Stub& stub() { return *stub_; }

   private:
    friend class GrpcChannel;
    std::shared_ptr<grpc::Channel> channel_;
    std::unique_ptr<google::firestore::v1::Firestore::Stub> stub_;
  };
  // The open connection, opened now when no call holds it.
  std::shared_ptr<Open> open();

  // Whether the server's port takes a plain connection (within 10 s), tried on the calling
  // thread's event loop: a try at a server known out of reach then starts none of the library's
  // threads, each of whose starts and ends wakes the process dozens of times. Through a proxy
  // the server's own port says nothing, and it answers yes.
  QCoro::Task<bool> answers() const;

  // A call context carrying the routing headers and, when given, the bearer token.
  std::unique_ptr<grpc::ClientContext> context(const std::optional<std::string>& token) const;

  // A unary call's context, known to the channel while it runs so that closing can cancel it.
  class Call {
   public:
    Call(GrpcChannel& channel, const std::optional<std::string>& token);
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    grpc::ClientContext* context() { return context_.get(); }
    google::firestore::v1::Firestore::Stub& stub() { return open_->stub(); }

   private:
    GrpcChannel& channel_;
    // Declared first, so that the call's context ends before the connection it ran on.
    std::shared_ptr<Open> open_;
    std::unique_ptr<grpc::ClientContext> context_;
  };
  // Cancels every running call and every later one: the client is closing.
  void cancelAll();

 private:
  std::mutex mutex_;
  std::set<grpc::ClientContext*> calls_;
  bool closed_ = false;
  std::string database_;
  std::string documentsRoot_;
  bool emulator_ = false;
  std::string host_;
  std::weak_ptr<Open> open_;
};

// Whether a token source's failure means the session itself was refused, so waiting for a
// token cannot help (a network failure of the token service can).
bool endsSession(const std::exception& error);

// While nothing of the program is shown, a server out of reach is tried this seldom: each try
// starts and ends the library's threads, dozens of wake-ups. Shown again, it is tried at once.
constexpr int kOutOfSightRetryMs = 15 * 60 * 1000;

// How long to wait before trying the server again after `delayMs` of back-off: at least that,
// and up to a quarter more, so as to end on the wall clock's next multiple of a quarter of it.
// Every listener and write of the process waiting out the same back-off step then tries at the
// same moment, over one connection, instead of each waking the process on its own.
int coalescedRetryDelay(int delayMs);

// The exception for a failed call.
FirestoreException toException(const grpc::Status& status);

}  // namespace meridale::firestore_detail
