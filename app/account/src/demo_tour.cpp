/*
 * Tracks a user's way through the onboarding demo, and keeps a stored flag that says whether the
 * demo is still to be finished. start() sets the flag and finish() clears it; in between, the
 * slide and picker methods each record one part as done, and step() works out the current step
 * from those records. The cast is drawn when first asked for and replaced by reroll().
 */
#include "account/demo_tour.h"

#include <qcorofuture.h>
#include <QRandomGenerator>

#include <exception>

#include <box_store/box.h>
#include <tazel_logger/tazel_logger.h>

namespace meridale {

namespace {

// The flag is stored under this text, so a changed key would no longer find flags written before.
constexpr std::string_view kPendingKey = "onboarding_demo_pending";

// A failed write ends in the log and not in the caller, so the demo goes on without the flag.
void writePending(Box* general, bool pending) {
  if (general == nullptr) return;
  try {
    general->put(kPendingKey, pending);
  } catch (...) {
    TazelLogger::error("Could not store the onboarding demo's pending flag.",
                       {.error = LogError::of(std::current_exception())});
  }
}

// The page's own draws: the services' draw when given, else the system's random source.
class TourRandom final : public RandomSource {
 public:
  // Keeps a reference, so the function must outlive this object; rollCast() passes the one held in
  // `services_`.
  explicit TourRandom(const std::function<int(int)>& draw) : draw_(draw) {}
  int nextInt(int max) override {
    // The system source gives 0 to max - 1, and a supplied draw has to keep to the same range
    // because the result is used as an index.
    return draw_ ? draw_(max) : static_cast<int>(QRandomGenerator::global()->bounded(max));
  }

 private:
  const std::function<int(int)>& draw_;
};

}  // namespace

std::string toString(DemoStep step) {
  switch (step) {
    case DemoStep::mine:
      return "DemoStep.mine";
    case DemoStep::city:
      return "DemoStep.city";
    case DemoStep::clock:
      return "DemoStep.clock";
    case DemoStep::done:
      return "DemoStep.done";
  }
  // Reached only by a value outside the enumerators.
  return "DemoStep.mine";
}

bool isOnboardingDemoPending(const Box& general) {
  return general.getBool(kPendingKey, false);
}

void markOnboardingDemoPending(Box& general) {
  writePending(&general, true);
}

void clearOnboardingDemoPending(Box& general) {
  writePending(&general, false);
}

// The user is asked for once, and later rerolls work from that same answer.
DemoTour::DemoTour(Services services) : services_(std::move(services)) {
  if (services_.user) me_ = services_.user();
}

const DemoCast& DemoTour::cast() {
  if (!cast_) cast_ = rollCast();
  return *cast_;
}

DemoCast DemoTour::rollCast() {
  const Clock& clock = services_.clock ? *services_.clock : Clock::system();
  // Zero, meaning UTC, also serves when there is no user or the user has no location.
  std::chrono::seconds offset{0};
  try {
    if (me_ && me_->userLocation()) offset = me_->userLocation()->offset();
  } catch (...) {
    // A zone the database lost: the cast is drawn as for UTC.
    TazelLogger::warning("The user's zone did not resolve for the onboarding demo.");
  }
  TourRandom random(services_.draw);
  return pickOnboardingDemoCast(offset, random, clock);
}

// The earliest part not done decides. If the city is slid first, the step stays `mine`, then goes
// straight to `clock` once mineSlid() is called.
DemoStep DemoTour::step() const {
  if (!mineDone_) return DemoStep::mine;
  if (!cityDone_) return DemoStep::city;
  if (!clockDone_) return DemoStep::clock;
  return DemoStep::done;
}

void DemoTour::start() {
  if (services_.logScreenView) services_.logScreenView("DemoPage", "Demo");
  if (services_.general) writePending(services_.general(), true);
}

// True only for the first slide, so a caller can react once however often the slider moves.
bool DemoTour::mineSlid() {
  if (mineDone_) return false;
  mineDone_ = true;
  return true;
}

bool DemoTour::citySlid() {
  if (cityDone_) return false;
  cityDone_ = true;
  return true;
}

// A picker closed before both slides are done does not count, so the last step cannot be reached
// early.
bool DemoTour::selfClockPickerDismissed() {
  if (!mineDone_ || !cityDone_ || clockDone_) return false;
  clockDone_ = true;
  return true;
}

void DemoTour::reroll() {
  cast_ = rollCast();
  mineDone_ = false;
  cityDone_ = false;
  clockDone_ = false;
}

// Returns true for one call at most, since `finishing_` is set before the first suspension and not
// reset here.
QCoro::Task<bool> DemoTour::finish() {
  if (step() != DemoStep::done || finishing_) co_return false;
  finishing_ = true;
  // Copied into the coroutine, so nothing after the wait reads a member of the tour.
  const Services services = services_;
  if (services.logEvent) services.logEvent("onboarding_demo_completed");
  // Cleared before the wait, so slow or failing signs do not leave the demo pending.
  if (services.general) writePending(services.general(), false);
  try {
    if (services.signsInitialized) co_await services.signsInitialized();
    // The home screen need not show the slider's sign again.
    if (services.markSignAsShown) services.markSignAsShown("slider");
  } catch (...) {
    TazelLogger::error("Failed to retire the slider signpost.",
                       {.error = LogError::of(std::current_exception())});
  }
  co_return true;
}

}  // namespace meridale
