#pragma once

#include <functional>
#include <memory>

#include <services/cloud_documents.h>

#include "places/configs_document.h"

namespace meridale {

// The document "configs"/"database" of the application's cloud document database.
class CloudConfigsDocument final : public ConfigsDocument {
 public:
  static constexpr const char* kCollection = "configs";
  static constexpr const char* kId = "database";

  // Switches the database client's network access; none where the client has no such switch.
  using NetworkSwitch = std::function<QCoro::Task<void>(bool enabled)>;

  explicit CloudConfigsDocument(std::shared_ptr<cloud::CloudDocuments> cloud,
                                NetworkSwitch network = nullptr);

  Subscription listen(std::function<void(const Data&)> onSnapshot,
                      std::function<void(std::exception_ptr)> onError) override;
  QCoro::Task<Data> get() override;
  QCoro::Task<void> disableNetwork() override;
  QCoro::Task<void> enableNetwork() override;

 private:
  std::shared_ptr<cloud::CloudDocuments> cloud_;
  NetworkSwitch network_;
};

}  // namespace meridale
