/*
 * Carries what happens on the entity pages to statistics, the event recorder and the home widget.
 * Callers reach it through a shared instance, which is SystemEffects until setInstance() puts
 * another in its place. Statistics are posted in the background, while updateHomeWidget() returns
 * a task the caller can await.
 */
#include "entity/entity_page_effects.h"

#include <services_system/events_recorder.h>
#include <services_system/home_widget_service.h>
#include <services_system/stat_service.h>

namespace meridale {

namespace {

// Statistics are never awaited and never fail the caller.
void post(QCoro::Task<bool> task) {
  StatService::postInBackground(std::move(task));
}

class SystemEffects final : public EntityPageEffects {
 public:
  void screenView(std::string screenClass, std::string screenName) override {
    post(StatService::logScreenView(std::move(screenClass), std::move(screenName)));
  }
  void locationPreviewed() override {
    post(StatService::logLocationPreviewed());
    recordEvent("event_location_previewed");
  }
  void entityAdded(std::string locationType, bool withIcon, bool withIconColor,
                   bool withName) override {
    post(StatService::logEntityAdded(std::move(locationType), withIcon, withIconColor, withName));
  }
  void entityEdited(std::optional<std::string> locationType, bool withIcon, bool withIconColor,
                    bool withName) override {
    post(StatService::logEntityEdited(std::move(locationType), withIcon, withIconColor, withName));
  }
  void entityPictureChanged() override { post(StatService::logEntityPictureChanged()); }
  void contactLinked(bool linked) override {
    post(linked ? StatService::logContactLinked() : StatService::logContactUnlinked());
  }
  void sliderSlid(bool mine) override {
    post(mine ? StatService::logMySliderSlid() : StatService::logOtherSliderSlid());
    recordEvent(mine ? "event_slider_slid" : "event_other_slider_slid");
  }
  void recordEvent(std::string name) override {
    // Before the recorder is initialized, events are dropped silently, so callers need no check of
    // their own.
    if (EventsRecorder::isInitialized()) EventsRecorder::instance().recordEvent(name);
  }
  QCoro::Task<void> updateHomeWidget(std::string label) override {
    QCoro::Task<void> updating = HomeWidgetService::updateHomeWidget(std::move(label));
    co_await std::move(updating);
  }
};

// The one holder that instance() and setInstance() share. Being a local static, it is built on
// first use and does not depend on the initialization order of other files.
std::shared_ptr<EntityPageEffects>& current() {
  static std::shared_ptr<EntityPageEffects> effects = std::make_shared<SystemEffects>();
  return effects;
}

}  // namespace

std::shared_ptr<EntityPageEffects> EntityPageEffects::instance() {
  return current();
}

// Null brings back a fresh SystemEffects, so instance() does not return null. Code still holding
// the earlier pointer keeps using the earlier object.
void EntityPageEffects::setInstance(std::shared_ptr<EntityPageEffects> effects) {
  current() = effects ? std::move(effects) : std::make_shared<SystemEffects>();
}

}  // namespace meridale
