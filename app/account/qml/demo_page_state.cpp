/*
 * Puts a DemoTour behind QML properties: entities pass to the page through their JSON form, while
 * step, cast and user presence are read from the tour on each call. A slide or a dismissed picker
 * goes to the tour, and stepChanged goes out for it only when the tour returns true. Once the tour
 * is done, next() starts the coroutine that finishes it and then asks the page to navigate.
 */
#include "demo_page_state.h"

#include <QPointer>

#include <account/demo_tour.h>
#include <l10n/locale_controller.h>
#include <l10n/locale_lookup.h>
#include <services/qml_values.h>
#include <settings/app_settings.h>
#include <state/view_scope.h>

namespace meridale {

namespace {

QVariant variantOf(const Entity& entity) {
  return qmlFromJson(entity.toJson());
}

QVariantMap demoTexts() {
  Box* box = AppSettings::instance()->box();
  const AppLocalizations t =
      lookupAppLocalizationsFor(box ? LocaleController::persistedLocale(*box) : std::nullopt);
  return QVariantMap{
      {"onboardingDemoHowItWorks", t.onboardingDemoHowItWorks()},
      {"onboardingDemoMoveAll", t.onboardingDemoMoveAll()},
      {"onboardingDemoDescription", t.onboardingDemoDescription()},
      {"onboardingDemoRerollTooltip", t.onboardingDemoRerollTooltip()},
      {"onboardingNextAction", t.onboardingNextAction()},
  };
}

}  // namespace

DemoPageState::DemoPageState(QObject* parent)
    : QObject(parent),
      tour_(std::make_unique<DemoTour>(viewServices<DemoViewServices>(this).tour)),
      texts_(demoTexts()) {
  // The controls take their starting location from the user, so the tour has to exist before they
  // are built.
  TimeControlsInitialState initial;
  if (const auto& me = tour_->me()) {
    me_ = variantOf(*me);
    if (me->userLocation()) initial.myLocation = me->userLocation()->tryLocation();
  }
  controls_ = new TimeControlsStore(std::move(initial), this);
}

// Defaulted here because unique_ptr needs the complete DemoTour to destroy it, and the header only
// declares that type.
DemoPageState::~DemoPageState() = default;

bool DemoPageState::hasUser() const {
  return tour_->me().has_value();
}

DemoPageState::Step DemoPageState::step() const {
  // The cast relies on Step and DemoStep holding the same values in the same order, so a change to
  // one needs the other.
  return static_cast<Step>(tour_->step());
}

QString DemoPageState::stepName() const {
  return QString::fromStdString(toString(tour_->step()));
}

QVariant DemoPageState::person() {
  return variantOf(tour_->cast().person);
}

QVariant DemoPageState::place() {
  return variantOf(tour_->cast().place);
}

void DemoPageState::start() {
  tour_->start();
}

void DemoPageState::mineSlid() {
  if (tour_->mineSlid()) emit stepChanged();
}

void DemoPageState::citySlid() {
  if (tour_->citySlid()) emit stepChanged();
}

void DemoPageState::selfClockPickerDismissed() {
  if (tour_->selfClockPickerDismissed()) emit stepChanged();
}

void DemoPageState::reroll() {
  tour_->reroll();
  controls_->setCustomDateTime(std::nullopt);
  emit castChanged();
  emit stepChanged();
}

void DemoPageState::next() {
  if (finishing_ || tour_->step() != DemoStep::done) return;
  runNext();
}

QCoro::Task<void> DemoPageState::runNext() {
  // The page may be destroyed during the await, so no member is touched afterwards until this
  // pointer has been checked.
  QPointer<DemoPageState> self(this);
  finishing_ = true;
  emit stepChanged();
  const bool finished = co_await tour_->finish();
  if (!self) co_return;
  finishing_ = false;
  emit stepChanged();
  if (finished && mounted_) emit navigate(QStringLiteral("/accessibility"));
}

}  // namespace meridale
