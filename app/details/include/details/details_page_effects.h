#pragma once

#include <QCoroTask>

#include <memory>
#include <string>

namespace meridale {

// What the details page reports outside itself: its view, the usage statistics of its cards and
// of a delete, usage-event counters and the home-screen widget. Fire and forget, except the
// widget update that a delete waits for. The default one posts through the system services;
// tests record.
class DetailsPageEffects {
 public:
  virtual ~DetailsPageEffects() = default;
  virtual void screenView(std::string screenClass, std::string screenName) = 0;
  virtual void entityViewed() = 0;
  virtual void entityDeleted() = 0;
  virtual void sliderSlid(bool mine) = 0;
  virtual void customTimePicked(bool mine) = 0;
  virtual void recordEvent(std::string name) = 0;
  virtual QCoro::Task<void> updateHomeWidget(std::string label) = 0;

  static std::shared_ptr<DetailsPageEffects> instance();
  static void setInstance(std::shared_ptr<DetailsPageEffects> effects);
};

}  // namespace meridale
