#pragma once

#include <QCoroTask>
#include <QFuture>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <core/model/entity.h>
#include <records/clock.h>
#include <themes/entity_flavors.h>

#include "account/demo_cast.h"

namespace meridale {

class Box;

// The demo's steps: drag the own card's slider, drag the place card's slider, open the own
// card's clock; then "Next".
enum class DemoStep { mine, city, clock, done };
std::string toString(DemoStep step);

// "onboarding_demo_pending" of the box "general": set while the demo runs, so that a first run
// broken off there comes back to it. A write the box refuses is logged.
bool isOnboardingDemoPending(const Box& general);
void markOnboardingDemoPending(Box& general);
void clearOnboardingDemoPending(Box& general);

// One visit of the demo page: its cast, the steps done and what "Next" does.
class DemoTour {
 public:
  // What the program hands the demo page (tests and the gallery hand their own).
  struct Services {
    // The user's own entity; the route keeps users without one away from the page.
    std::function<std::optional<Entity>()> user;
    std::function<Box*()> general;
    // The onboarding record's one load, and the record of a sign post the user has seen.
    std::function<QFuture<void>()> signsInitialized;
    std::function<void(const std::string& id)> markSignAsShown;
    std::function<void(const std::string& screenClass, const std::string& screenName)>
        logScreenView;
    std::function<void(const std::string& name)> logEvent;
    // A draw below `max`; none: the system's random source.
    std::function<int(int max)> draw;
    // "Now" of the cast's time differences; none: the system clock.
    const Clock* clock = nullptr;
  };
  explicit DemoTour(Services services);

  const std::optional<Entity>& me() const { return me_; }
  // Made on first use, kept for the visit (except reroll).
  const DemoCast& cast();

  DemoStep step() const;
  bool mineDone() const { return mineDone_; }
  bool cityDone() const { return cityDone_; }
  bool clockDone() const { return clockDone_; }

  // The page's set-up: the screen view, and the pending flag set.
  void start();
  // Each returns whether it completed its step; outside its step it does nothing.
  bool mineSlid();
  bool citySlid();
  bool selfClockPickerDismissed();
  // A new cast and the steps from the start (the caller clears the shared instant).
  void reroll();
  // "Next": the statistic, the flag cleared, the slider sign retired (a failure is logged).
  // Only in the step `done`; false otherwise.
  QCoro::Task<bool> finish();

 private:
  DemoCast rollCast();

  Services services_;
  std::optional<Entity> me_;
  std::optional<DemoCast> cast_;
  bool mineDone_ = false;
  bool cityDone_ = false;
  bool clockDone_ = false;
  bool finishing_ = false;
};

// The demo page's services in the program's view scope: the tour's, each of its services given
// (the draw and the clock are the system's unless a test gives its own).
struct DemoViewServices {
  DemoTour::Services tour;

  const char* missing() const {
    if (!tour.user) return "tour.user";
    if (!tour.general) return "tour.general";
    if (!tour.signsInitialized) return "tour.signsInitialized";
    if (!tour.markSignAsShown) return "tour.markSignAsShown";
    if (!tour.logScreenView) return "tour.logScreenView";
    if (!tour.logEvent) return "tour.logEvent";
    return nullptr;
  }
};

}  // namespace meridale
