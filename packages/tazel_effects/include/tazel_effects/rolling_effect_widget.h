#pragma once

#include <QPointer>
#include <QQuickItem>

#include <memory>

#include "frames/ticker.h"
#include "tazel_effects/curve.h"
#include "tazel_effects/effect.h"
#include "tazel_effects/effect_query_provider.h"

namespace meridale {

class ItemPicture;

// Swaps its content with a roll: when given another child, the old one rolls out in one direction
// while the new one rolls in, both at the value of the nearest driver above (the end of a roll
// without one), and the view's size follows the new content over the driver's duration and curve.
// The children stay live items at their place, where they take input; what moves is their
// picture.
class RollingEffectWidget : public QQuickItem, public EffectQueryDependent {
  Q_OBJECT

 public:
  RollingEffectWidget(QQuickItem* child, RollDirection incoming, RollDirection outgoing,
                      double travelFactor = 2.0, QQuickItem* parent = nullptr);
  ~RollingEffectWidget() override;

  // Another item starts a roll; the same one changes nothing. Replaced items stay children of
  // this view, hidden.
  void setChild(QQuickItem* child);
  void setDirections(RollDirection incoming, RollDirection outgoing, double travelFactor = 2.0);
  void resolveEffectQuery() override;

  QQuickItem* child() const { return child_; }
  QQuickItem* previousChild() const { return previous_; }
  bool hasPrevious() const { return hasPrevious_; }
  // Where the pictures of the two contents are drawn now, in this view's coordinates (an empty
  // rectangle for one drawn in place or not at all).
  QRectF incomingPicture() const;
  QRectF outgoingPicture() const;

 protected:
  void itemChange(ItemChange change, const ItemChangeData& data) override;
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

 private:
  void adopt(QQuickItem* item);
  void placeChildren();
  void followChildSize();
  QSizeF contentSize() const;

  QPointer<QQuickItem> child_;
  QPointer<QQuickItem> previous_;
  bool hasPrevious_ = false;
  RollDirection incoming_;
  RollDirection outgoing_;
  double travelFactor_;
  EffectQuerySubscription query_;
  std::unique_ptr<ItemPicture> incomingPicture_;
  std::unique_ptr<ItemPicture> outgoingPicture_;
  QRectF incomingAt_;
  QRectF outgoingAt_;
  bool placing_ = false;

  // The size animation.
  QSizeF shownSize_;
  QSizeF fromSize_;
  QSizeF targetSize_;
  Curve sizeCurve_;
  FrameScheduler::Duration sizeDuration_{0};
  std::unique_ptr<Ticker> sizeTicker_;
};

}  // namespace meridale
