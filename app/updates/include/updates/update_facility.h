#pragma once

#include <QCoroTask>
#include <QUrl>

#include <chrono>

#include "updates/update_event.h"

namespace meridale {

// The automatic-update facility: reads an appcast, downloads and verifies new releases and
// reports what it does to its listeners. Each operation fails by throwing.
class UpdateFacility {
 public:
  virtual ~UpdateFacility() = default;
  virtual QCoro::Task<void> addUpdaterListener(UpdateListener* listener) = 0;
  virtual QCoro::Task<void> removeUpdaterListener(UpdateListener* listener) = 0;
  virtual QCoro::Task<void> setFeedURL(QUrl feed) = 0;
  virtual QCoro::Task<void> setScheduledCheckInterval(std::chrono::seconds interval) = 0;
  // A check now; `inBackground` false for one the user asked for.
  virtual QCoro::Task<void> checkForUpdates(bool inBackground) = 0;
};

}  // namespace meridale
