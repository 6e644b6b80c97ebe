/*
 * Shows a widget made by a callback from the wall clock's time, and replaces it whenever rebuild()
 * runs.
 */
#include "utils/wall_clock/wall_clock_builder.h"

#include <QVBoxLayout>

namespace meridale {

WallClockBuilder::WallClockBuilder(Builder builder, WallClockMode mode, QWidget* parent,
                                   WallClocks& clocks)
    : QWidget(parent),
      WallClockStateMixin(this, clocks),
      builder_(std::move(builder)),
      mode_(mode) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  rebuild();
}

void WallClockBuilder::setMode(WallClockMode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  // Must precede the rebuild, which reads wallClockTime().
  syncWallClock();
  rebuild();
}

void WallClockBuilder::rebuild() {
  // The new widget is made before the old one is deleted, so a throwing builder leaves the old one
  // in place; a null result leaves the layout empty.
  std::unique_ptr<QWidget> made = builder_ ? builder_(wallClockTime()) : nullptr;
  if (child_ != nullptr) {
    layout()->removeWidget(child_);
    delete child_;
    child_ = nullptr;
  }
  if (made) {
    child_ = made.release();
    layout()->addWidget(child_);
  }
}

}  // namespace meridale
