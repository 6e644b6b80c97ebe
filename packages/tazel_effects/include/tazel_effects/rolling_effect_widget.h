#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

#include "frames/ticker.h"
#include "tazel_effects/curve.h"
#include "tazel_effects/effect.h"
#include "tazel_effects/effect_query_provider.h"

namespace meridale {

// Swaps its content with a roll: when given another child, the old one rolls out in one direction
// while the new one rolls in, both at the value of the nearest driver above (the end of a roll
// without one), and the view's size follows the new content over the driver's duration and curve.
// The children stay live widgets; they are moved, not painted.
class RollingEffectWidget : public QWidget {
 public:
  RollingEffectWidget(QWidget* child, RollDirection incoming, RollDirection outgoing,
                      double travelFactor = 2.0, QWidget* parent = nullptr);
  ~RollingEffectWidget() override;

  // Another widget starts a roll; the same one changes nothing. Replaced widgets stay children of
  // this view, hidden.
  void setChild(QWidget* child);
  void setDirections(RollDirection incoming, RollDirection outgoing, double travelFactor = 2.0);

  QWidget* child() const { return child_; }
  QWidget* previousChild() const { return previous_; }
  bool hasPrevious() const { return hasPrevious_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void queryChanged();
  void placeChildren();
  void followChildSize();
  QSize contentSize() const;

  QPointer<QWidget> child_;
  QPointer<QWidget> previous_;
  bool hasPrevious_ = false;
  RollDirection incoming_;
  RollDirection outgoing_;
  double travelFactor_;
  EffectQuerySubscription query_;

  // The size animation.
  QSize shownSize_;
  QSize fromSize_;
  QSize targetSize_;
  Curve sizeCurve_;
  FrameScheduler::Duration sizeDuration_{0};
  std::unique_ptr<Ticker> sizeTicker_;
};

}  // namespace meridale
