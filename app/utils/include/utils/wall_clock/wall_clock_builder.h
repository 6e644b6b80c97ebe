#pragma once

#include <functional>
#include <memory>

#include <QWidget>

#include "utils/wall_clock/wall_clock_state_mixin.h"

namespace meridale {

// A widget whose one child is made by `builder` from the current time of its clock, and made
// again whenever that time changes.
class WallClockBuilder : public QWidget, public WallClockStateMixin {
  Q_OBJECT

 public:
  using Builder = std::function<std::unique_ptr<QWidget>(const ZonedDateTime& time)>;

  WallClockBuilder(Builder builder, WallClockMode mode, QWidget* parent = nullptr,
                   WallClocks& clocks = WallClocks::shared());

  WallClockMode mode() const { return mode_; }
  void setMode(WallClockMode mode);
  QWidget* child() const { return child_; }

 protected:
  WallClockMode wallClockMode() const override { return mode_; }
  void wallClockTimeChanged() override { rebuild(); }

 private:
  void rebuild();

  Builder builder_;
  WallClockMode mode_;
  QWidget* child_ = nullptr;
};

}  // namespace meridale
