#pragma once

#include <memory>

#include "tazel_storage/listenable_storage.h"
#include "tazel_storage/storage_backend.h"

namespace meridale {

// The base of the store and of every container: listener registries and the backend.
class BaseStorage : public ListenableStorage {
 public:
  explicit BaseStorage(std::shared_ptr<StorageBackend> backend) : backend_(std::move(backend)) {}

  StorageBackend& backend() const { return *backend_; }
  const std::shared_ptr<StorageBackend>& sharedBackend() const { return backend_; }

 private:
  std::shared_ptr<StorageBackend> backend_;
};

}  // namespace meridale
