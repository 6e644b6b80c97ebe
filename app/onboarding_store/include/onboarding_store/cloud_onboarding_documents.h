/*
 * Keeps onboarding documents in the shared cloud document store, one per uid in a fixed
 * collection, so that callers depend only on the OnboardingDocuments interface.
 */
#pragma once

#include <memory>

#include <services/cloud_documents.h>

#include "onboarding_store/onboarding_documents.h"

namespace meridale {

// The collection "onboarding" of the application's cloud document database.
class CloudOnboardingDocuments final : public OnboardingDocuments {
 public:
  static constexpr const char* kCollection = "onboarding";

  explicit CloudOnboardingDocuments(std::shared_ptr<cloud::CloudDocuments> cloud);

  QCoro::Task<std::optional<Json>> get(std::string uid) override;
  QCoro::Task<void> setMerged(std::string uid, Json data) override;

 private:
  std::shared_ptr<cloud::CloudDocuments> cloud_;
};

}  // namespace meridale
