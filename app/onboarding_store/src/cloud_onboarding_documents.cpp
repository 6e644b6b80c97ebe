/*
 * Turns the cloud store's reads and its listener-based writes into coroutines that the caller can
 * await.
 */
#include "onboarding_store/cloud_onboarding_documents.h"

#include <QCoroFuture>
#include <QPromise>

namespace meridale {

CloudOnboardingDocuments::CloudOnboardingDocuments(std::shared_ptr<cloud::CloudDocuments> cloud)
    : cloud_(std::move(cloud)) {}

QCoro::Task<std::optional<Json>> CloudOnboardingDocuments::get(std::string uid) {
  // A local owner keeps the store alive during the wait, even if this object goes first.
  const std::shared_ptr<cloud::CloudDocuments> cloud = cloud_;
  const cloud::DocumentSnapshot snapshot =
      co_await cloud->get(kCollection, std::move(uid), cloud::ReadSource::defaultSource);
  co_return std::optional<Json>(snapshot.data);
}

QCoro::Task<void> CloudOnboardingDocuments::setMerged(std::string uid, Json data) {
  const cloud::CloudWritePtr write = cloud_->set(kCollection, uid, std::move(data), true);
  // The write settles through a listener; the promise carries that to this coroutine.
  auto settled = std::make_shared<QPromise<void>>();
  auto error = std::make_shared<std::exception_ptr>();
  settled->start();
  // The failure is stored before finish() wakes the coroutine, which then rethrows it to the
  // caller. Both are shared pointers, so the listener may outlive the coroutine.
  write->onSettled([settled, error](std::exception_ptr failure) {
    *error = failure;
    settled->finish();
  });
  co_await settled->future();
  if (*error) std::rethrow_exception(*error);
}

}  // namespace meridale
