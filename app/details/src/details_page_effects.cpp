/*
 * Sends what happens on a details page to the statistics, the event recorder and the home widget.
 * SystemEffects does the work and is the default behind DetailsPageEffects::instance, which
 * setInstance can replace. Viewing, deleting and time changes are reported twice, once as a
 * statistic and once as a recorded event.
 */
#include "details/details_page_effects.h"

#include <services_system/events_recorder.h>
#include <services_system/home_widget_service.h>
#include <services_system/stat_service.h>

namespace meridale {

namespace {

// Statistics are never awaited and never fail the caller.
void post(QCoro::Task<bool> task) {
  StatService::postInBackground(std::move(task));
}

class SystemEffects final : public DetailsPageEffects {
 public:
  void screenView(std::string screenClass, std::string screenName) override {
    post(StatService::logScreenView(std::move(screenClass), std::move(screenName)));
  }
  void entityViewed() override {
    post(StatService::logEntityViewed());
    recordEvent("event_entity_viewed");
  }
  void entityDeleted() override {
    post(StatService::logEntityDeleted());
    recordEvent("event_entity_deleted");
  }
  // The flag picks both the statistic and the event; the user's own slider has the event name
  // without a prefix.
  void sliderSlid(bool mine) override {
    post(mine ? StatService::logMySliderSlid() : StatService::logOtherSliderSlid());
    recordEvent(mine ? "event_slider_slid" : "event_other_slider_slid");
  }
  void customTimePicked(bool mine) override {
    post(mine ? StatService::logMyCustomTimePicked() : StatService::logOtherCustomTimePicked());
    recordEvent(mine ? "event_my_custom_time_picked" : "event_other_custom_time_picked");
  }
  void recordEvent(std::string name) override {
    // Events that come before the recorder is initialized are dropped, not queued.
    if (EventsRecorder::isInitialized()) EventsRecorder::instance().recordEvent(name);
  }
  // Unlike the statistics this is awaited, so the caller continues only after the update.
  QCoro::Task<void> updateHomeWidget(std::string label) override {
    QCoro::Task<void> updating = HomeWidgetService::updateHomeWidget(std::move(label));
    co_await std::move(updating);
  }
};

// One slot for reading and replacing, filled on first use.
std::shared_ptr<DetailsPageEffects>& current() {
  static std::shared_ptr<DetailsPageEffects> effects = std::make_shared<SystemEffects>();
  return effects;
}

}  // namespace

std::shared_ptr<DetailsPageEffects> DetailsPageEffects::instance() {
  return current();
}

void DetailsPageEffects::setInstance(std::shared_ptr<DetailsPageEffects> effects) {
  // Null brings the default back, so instance never returns null.
  current() = effects ? std::move(effects) : std::make_shared<SystemEffects>();
}

}  // namespace meridale
