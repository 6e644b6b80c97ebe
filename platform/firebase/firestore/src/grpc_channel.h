#pragma once

#include <firebase/firebase_options.h>
#include <google/firestore/v1/firestore.grpc.pb.h>
#include <grpcpp/grpcpp.h>

#include <memory>
#include <optional>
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

  google::firestore::v1::Firestore::Stub& stub() { return *stub_; }

  // A call context carrying the routing headers and, when given, the bearer token.
  std::unique_ptr<grpc::ClientContext> context(const std::optional<std::string>& token) const;

 private:
  std::string database_;
  std::string documentsRoot_;
  bool emulator_ = false;
  std::shared_ptr<grpc::Channel> channel_;
  std::unique_ptr<google::firestore::v1::Firestore::Stub> stub_;
};

// The exception for a failed call.
FirestoreException toException(const grpc::Status& status);

}  // namespace meridale::firestore_detail
