/*
 * Adapts the cloud document database to the ConfigsDocument interface for one fixed document,
 * passing on only the snapshot's data.
 */
#include "places/cloud_configs_document.h"

namespace meridale {

CloudConfigsDocument::CloudConfigsDocument(std::shared_ptr<cloud::CloudDocuments> cloud,
                                           NetworkSwitch network)
    : cloud_(std::move(cloud)), network_(std::move(network)) {}

Subscription CloudConfigsDocument::listen(std::function<void(const Data&)> onSnapshot,
                                          std::function<void(std::exception_ptr)> onError) {
  // Shared so that the cancel handler below can be copied and keeps the cloud subscription alive
  // for as long as it exists.
  auto subscription = std::make_shared<cloud::CloudSubscription>(cloud_->listenDocument(
      kCollection, kId,
      [onSnapshot = std::move(onSnapshot)](const cloud::DocumentSnapshot& snapshot) {
        onSnapshot(snapshot.data);
      },
      std::move(onError)));
  return Subscription([subscription] { subscription->cancel(); });
}

QCoro::Task<ConfigsDocument::Data> CloudConfigsDocument::get() {
  // The local copy keeps the database object alive if this adapter is destroyed during the read.
  const std::shared_ptr<cloud::CloudDocuments> cloud = cloud_;
  const cloud::DocumentSnapshot snapshot =
      co_await cloud->get(kCollection, kId, cloud::ReadSource::defaultSource);
  co_return Data(snapshot.data);
}

QCoro::Task<void> CloudConfigsDocument::disableNetwork() {
  // Without a switch the task completes at once and changes nothing.
  if (network_) co_await network_(false);
}

QCoro::Task<void> CloudConfigsDocument::enableNetwork() {
  if (network_) co_await network_(true);
}

}  // namespace meridale
