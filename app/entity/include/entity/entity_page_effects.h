#pragma once

#include <QCoroTask>

#include <memory>
#include <optional>
#include <string>

namespace meridale {

// What the entity pages report outside themselves: screen views, usage statistics, usage-event
// counters and the home-screen widget. Fire and forget, except the widget update that a save
// waits for. The default one posts through the system services; tests record.
class EntityPageEffects {
 public:
  virtual ~EntityPageEffects() = default;
  virtual void screenView(std::string screenClass, std::string screenName) = 0;
  virtual void locationPreviewed() = 0;
  virtual void entityAdded(std::string locationType, bool withIcon, bool withIconColor,
                           bool withName) = 0;
  virtual void entityEdited(std::optional<std::string> locationType, bool withIcon,
                            bool withIconColor, bool withName) = 0;
  virtual void entityPictureChanged() = 0;
  virtual void contactLinked(bool linked) = 0;
  virtual void sliderSlid(bool mine) = 0;
  virtual void recordEvent(std::string name) = 0;
  virtual QCoro::Task<void> updateHomeWidget(std::string label) = 0;

  // The process's; by default the system services'.
  static std::shared_ptr<EntityPageEffects> instance();
  static void setInstance(std::shared_ptr<EntityPageEffects> effects);
};

}  // namespace meridale
