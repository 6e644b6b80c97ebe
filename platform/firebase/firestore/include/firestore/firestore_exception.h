#pragma once

#include <stdexcept>
#include <string>

namespace meridale {

// A refusal or failure of the document database. `code` is the client code callers match on
// ("permission-denied", "not-found", "unavailable", "invalid-argument", ...); `message` is the
// server's own text.
class FirestoreException : public std::runtime_error {
 public:
  FirestoreException(std::string code, std::string message);

  const std::string& code() const { return code_; }
  const std::string& message() const { return message_; }

 private:
  std::string code_;
  std::string message_;
};

// The client code of a gRPC status code number (7 → "permission-denied"); unknown numbers give
// "unknown".
std::string firestoreErrorCode(int grpcStatusCode);

}  // namespace meridale
