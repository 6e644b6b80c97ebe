#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <records/json.h>

namespace meridale {

// Ends a live subscription when cancelled or destroyed.
class Subscription {
 public:
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  ~Subscription() { cancel(); }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  void cancel() {
    if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
  }

 private:
  std::function<void()> cancel_;
};

// The server-configuration document ("configs"/"database") of the cloud document database, as
// place search needs it. A snapshot's data is none when the document does not exist.
class ConfigsDocument {
 public:
  using Data = std::optional<Json>;
  virtual ~ConfigsDocument() = default;

  // Follows the document; handlers run on the UI thread until the subscription ends.
  virtual std::unique_ptr<Subscription> listen(std::function<void(const Data&)> onSnapshot,
                                               std::function<void(std::exception_ptr)> onError) = 0;
  // One read.
  virtual QCoro::Task<Data> get() = 0;
  // The database client's network access, switched off and on to retry at once.
  virtual QCoro::Task<void> disableNetwork() = 0;
  virtual QCoro::Task<void> enableNetwork() = 0;
};

}  // namespace meridale
