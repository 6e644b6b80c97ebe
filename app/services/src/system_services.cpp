/*
 * Decides from recorded event counts when a trigger is due, with a missing count read as 0.
 */
#include "services/system_services.h"

namespace meridale {

QCoro::Task<int> MinimumEventRecordedTrigger::getCount() {
  auto counting = services_->eventCount(event_);
  co_return (co_await std::move(counting)).value_or(0);
}

QCoro::Task<bool> MinimumEventRecordedTrigger::shouldTrigger() {
  const int count = co_await getCount();
  // With a minimum of 5 this holds at 5, 10 and 15 but not at 6. A count of 0 would pass the
  // remainder test, so it is excluded first, and a minimum of 0 must be ruled out before the
  // division.
  co_return count >= 1 && minimumCount_ > 0 && count % minimumCount_ == 0;
}

QCoro::Task<int> MinimumSlidersSlidTrigger::getCount() {
  auto slidCount = services_->eventCount("event_slider_slid");
  const int slid = (co_await std::move(slidCount)).value_or(0);
  auto otherCount = services_->eventCount("event_other_slider_slid");
  const int otherSlid = (co_await std::move(otherCount)).value_or(0);
  co_return slid + otherSlid;
}

}  // namespace meridale
