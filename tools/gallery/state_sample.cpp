#include "state_sample.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QHoverEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTimer>

#include <chrono>

#include "ui/tazel_async_button_state.h"
#include "ui/tazel_well_surface.h"

namespace meridale {

using namespace std::chrono_literals;

StateSample::StateSample(QQuickItem* parent)
    : QQuickItem(parent), frames_(std::make_unique<FrameScheduler>(FrameScheduler::Manual{})) {}

StateSample::~StateSample() {
  // The wells go first: they cancel their calls on the scheduler they were given.
  const auto children = childItems();
  for (QQuickItem* child : children) delete child;
}

void StateSample::componentComplete() {
  QQuickItem::componentComplete();
  if (window() != nullptr) settle();
}

void StateSample::itemChange(ItemChange change, const ItemChangeData& data) {
  QQuickItem::itemChange(change, data);
  if (change == ItemSceneChange && data.window != nullptr && isComponentComplete()) settle();
}

void StateSample::settle() {
  if (settled_) return;
  settled_ = true;
  // An async button's marks go after two seconds; on the sample's own scheduler they stay, however
  // long the first frame takes to come.
  const auto runs = findChildren<TazelAsyncButtonState*>();
  for (TazelAsyncButtonState* run : runs) run->setScheduler(frames_.get());
  const auto wells = findChildren<TazelWellSurface*>();
  for (TazelWellSurface* well : wells) {
    well->setScheduler(frames_.get());
    apply(well);
    // A fill that moves later (the theme changed for the second screenshot) is moved to its end
    // too: nothing else steps this scheduler.
    connect(well, &TazelWellSurface::fillChanged, this, [this, well] {
      if (well->fill() == well->targetFill() || stepping_) return;
      stepping_ = true;
      QTimer::singleShot(0, this, [this] {
        frames_->advanceFrames(500ms);
        stepping_ = false;
      });
    });
  }
  // Past the fill animation.
  frames_->advanceFrames(500ms);
}

void StateSample::setTargets(const QList<QQuickItem*>& targets) {
  targets_ = targets;
  for (QQuickItem* target : targets_) {
    if (target == nullptr) continue;
    if (auto* well = qobject_cast<TazelWellSurface*>(target)) apply(well);
    const auto inside = target->findChildren<TazelWellSurface*>();
    for (TazelWellSurface* well : inside) apply(well);
  }
}

void StateSample::apply(TazelWellSurface* well) const {
  const QPointF centre(well->width() / 2, well->height() / 2);
  const QPointF scene = well->mapToScene(centre);
  const QPointF global = well->mapToGlobal(centre);
  if (interaction_ != QLatin1String("focused")) {
    QHoverEvent enter(QEvent::HoverEnter, scene, global, QPointF(-1, -1));
    QCoreApplication::sendEvent(well, &enter);
  }
  const bool click = interaction_ == QLatin1String("clicked");
  if (interaction_ == QLatin1String("pressed") || click) {
    QMouseEvent press(QEvent::MouseButtonPress, centre, scene, global, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(well, &press);
  }
  if (click) {
    QMouseEvent release(QEvent::MouseButtonRelease, centre, scene, global, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(well, &release);
  }
  if (interaction_ == QLatin1String("focused")) {
    // A key first, as the Tab that brings focus leaves the application out of touch mode.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(well, &tab);
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(well, &focus);
  }
}

}  // namespace meridale
