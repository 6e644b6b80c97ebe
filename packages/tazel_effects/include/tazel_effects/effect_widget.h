#pragma once

#include <QPainterPath>
#include <QTransform>

#include <optional>

#include "tazel_effects/effect.h"
#include "tazel_effects/effect_query_provider.h"
#include "tazel_effects/effect_view_state.h"
#include "tazel_effects/single_child_widget.h"

class QGraphicsOpacityEffect;

namespace meridale {

class ChildPaintEffect;
class RollingEffectWidget;

// Shows its child with an effect between a start and an end, at the value of the nearest driver
// above it (the start without one).
//
// The child stays a live widget in its place. Opacity goes through an opacity effect on it. A
// translation, scale or rotation that is not the identity is painted from a grab of the child
// through that transform (so input stays at the child's own place); at the identity the child
// paints itself again; rounded clips are painted the same way, with soft edges. Alignment resizes
// and places the child, and a roll hands the child to a rolling view.
class EffectWidget : public SingleChildWidget {
 public:
  // For a roll, `child` is the rolled view of the end.
  EffectWidget(Effect end, std::optional<Effect> start, QWidget* child, QWidget* parent = nullptr);
  ~EffectWidget() override;

  // The view rebuilt with a new end.
  void setEnd(Effect end);

  const EffectViewState& state() const { return state_; }
  // What is on screen: none when the child is shown plain.
  const std::optional<Effect>& shownEffect() const { return shown_; }
  // Whether the child is painted from a grab at the moment.
  bool paintsGrab() const { return grabbing_; }
  RollingEffectWidget* rollingWidget() const { return rolling_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void layoutChild() override;

 private:
  void dependenciesChanged();
  void refresh();
  QRect childRect() const;
  QTransform transformFor(const Effect& effect, const QRect& childRect) const;
  static std::optional<QPainterPath> clipFor(const Effect& effect, QSizeF size);
  TextDirection textDirection() const;

  EffectViewState state_;
  EffectQuerySubscription query_;
  std::optional<Effect> shown_;
  QGraphicsOpacityEffect* opacity_ = nullptr;  // owned by the child
  ChildPaintEffect* paintEffect_ = nullptr;    // owned by the child
  RollingEffectWidget* rolling_ = nullptr;
  bool grabbing_ = false;
};

}  // namespace meridale
