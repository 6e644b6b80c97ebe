#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <operations/stream.h>
#include <records/json.h>

namespace meridale {

// The server-configuration document ("configs"/"database") of the cloud document database, as
// place search needs it. A snapshot's data is none when the document does not exist.
class ConfigsDocument {
 public:
  using Data = std::optional<Json>;
  virtual ~ConfigsDocument() = default;

  // Follows the document; handlers run on the UI thread until the subscription ends.
  virtual Subscription listen(std::function<void(const Data&)> onSnapshot,
                              std::function<void(std::exception_ptr)> onError) = 0;
  // One read.
  virtual QCoro::Task<Data> get() = 0;
  // The database client's network access, switched off and on to retry at once.
  virtual QCoro::Task<void> disableNetwork() = 0;
  virtual QCoro::Task<void> enableNetwork() = 0;
};

}  // namespace meridale
