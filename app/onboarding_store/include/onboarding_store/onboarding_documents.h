#pragma once

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

#include <records/json.h>

namespace meridale {

// The collection "onboarding" of the cloud document database: one document per user, keyed by
// the uid.
class OnboardingDocuments {
 public:
  virtual ~OnboardingDocuments() = default;
  // The document's data; none when it does not exist.
  virtual QCoro::Task<std::optional<Json>> get(std::string uid) = 0;
  // A merge write; completes when the server acknowledges it and fails when it refuses it.
  virtual QCoro::Task<void> setMerged(std::string uid, Json data) = 0;
};

}  // namespace meridale
