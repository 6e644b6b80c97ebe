#pragma once

#include <QMatrix4x4>
#include <QVariant>

#include <memory>
#include <optional>

#include "tazel_effects/effect.h"
#include "tazel_effects/effect_query_provider.h"
#include "tazel_effects/effect_view_state.h"
#include "tazel_effects/single_child_item.h"

namespace meridale {

class EffectTransform;
class ItemPicture;
class RollingEffectWidget;

// Shows its child with an effect between a start and an end, at the value of the nearest driver
// above it (the start without one).
//
// Opacity is the child's opacity. A scale or a rotation is a transform of the child, so input
// follows what is drawn. A translation draws a live picture of the child at the moved place
// while the child itself stays where it is, so input stays put. Alignment changes the box this
// view takes and places the child in it; a clip clips the child to this view's box; a roll hands
// the child to a rolling view.
//
// In QML, `end` and `start` take effect values (Effect in a QVariant); the first item declared
// inside is the child.
class EffectWidget : public SingleChildItem, public EffectQueryDependent {
  Q_OBJECT
  Q_PROPERTY(QVariant end READ endValue WRITE setEndValue NOTIFY endChanged)
  Q_PROPERTY(QVariant start READ startValue WRITE setStartValue NOTIFY startChanged)

 public:
  // For QML: the neutral opacity until `end` is set.
  explicit EffectWidget(QQuickItem* parent = nullptr);
  // For a roll, `child` is the rolled view of the end.
  EffectWidget(Effect end, std::optional<Effect> start, QQuickItem* child,
               QQuickItem* parent = nullptr);
  ~EffectWidget() override;

  // The view rebuilt with a new end.
  void setEnd(Effect end);
  void resolveEffectQuery() override;

  const EffectViewState& state() const { return state_; }
  // What is on screen: none when the child is shown plain.
  const std::optional<Effect>& shownEffect() const { return shown_; }
  // Whether a picture of the child is drawn away from its place at the moment.
  bool drawsMovedPicture() const;
  RollingEffectWidget* rollingWidget() const { return rolling_; }

  QVariant endValue() const { return QVariant::fromValue(end_); }
  void setEndValue(const QVariant& end);
  QVariant startValue() const { return start_ ? QVariant::fromValue(*start_) : QVariant(); }
  void setStartValue(const QVariant& start);

 signals:
  void endChanged();
  void startChanged();

 protected:
  QSizeF boxFor(QSizeF childSize) const override;
  QPointF childPosition() const override;
  bool isOwnItem(QQuickItem* item) const override;
  void childLaidOut() override;
  void itemChange(ItemChange change, const ItemChangeData& data) override;
  void componentComplete() override;

 private:
  void dependenciesChanged();
  void refresh();
  void adoptRoll();
  QMatrix4x4 matrixFor(const Effect& effect, QSizeF size) const;

  Effect end_;
  std::optional<Effect> start_;
  EffectViewState state_;
  EffectQuerySubscription query_;
  std::optional<Effect> shown_;
  bool touchedOpacity_ = false;
  EffectTransform* transform_ = nullptr;
  QPointer<QQuickItem> transformed_;
  std::unique_ptr<ItemPicture> picture_;
  RollingEffectWidget* rolling_ = nullptr;
};

}  // namespace meridale

Q_DECLARE_METATYPE(meridale::Effect)
