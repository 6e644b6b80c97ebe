/*
 * Gives Firestore failures one form: a text code and a message, joined for what() and also kept
 * apart. Numeric gRPC statuses are turned into those codes by a table lookup.
 */
#include "firestore/firestore_exception.h"

#include <array>

namespace meridale {

// The base class is built before the members, so the joined text reads both strings before they
// are moved from. "not-found" and "gone" give "[cloud_firestore/not-found] gone".
FirestoreException::FirestoreException(std::string code, std::string message)
    : std::runtime_error("[cloud_firestore/" + code + "] " + message),
      code_(std::move(code)),
      message_(std::move(message)) {}

std::string firestoreErrorCode(int grpcStatusCode) {
  // The position in the table is the gRPC status number, so the order must not change: 5 gives
  // "not-found".
  static constexpr std::array<const char*, 17> kCodes = {"ok",
                                                         "cancelled",
                                                         "unknown",
                                                         "invalid-argument",
                                                         "deadline-exceeded",
                                                         "not-found",
                                                         "already-exists",
                                                         "permission-denied",
                                                         "resource-exhausted",
                                                         "failed-precondition",
                                                         "aborted",
                                                         "out-of-range",
                                                         "unimplemented",
                                                         "internal",
                                                         "unavailable",
                                                         "data-loss",
                                                         "unauthenticated"};
  // Checked before the cast, since a negative number would become a huge index; -1 and 17 both
  // give "unknown".
  if (grpcStatusCode < 0 || grpcStatusCode >= static_cast<int>(kCodes.size())) return "unknown";
  return kCodes[static_cast<std::size_t>(grpcStatusCode)];
}

}  // namespace meridale
