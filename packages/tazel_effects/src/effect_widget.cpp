/*
 * Shows one child under an effect that a driver above can run between a start and an end. Changes
 * of the query or the end value reach refresh, which has state_ build the effect shown now and
 * lays the child out again. The base class's relayout then calls back boxFor, childPosition and
 * childLaidOut, which turn shown_ into a size, a place, and an opacity, matrix, picture or clip. A
 * roll effect is handed to a RollingEffectWidget that takes the child's place.
 */
#include "tazel_effects/effect_widget.h"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "effect_transform.h"
#include "item_picture.h"
#include "tazel_effects/rolling_effect_widget.h"

namespace meridale {

namespace {

TextDirection textDirection() {
  return QGuiApplication::layoutDirection() == Qt::RightToLeft ? TextDirection::rtl
                                                               : TextDirection::ltr;
}

}  // namespace

EffectWidget::EffectWidget(QQuickItem* parent)
    : SingleChildItem(parent),
      state_(end_, std::nullopt),
      query_(this, [this] { dependenciesChanged(); }),
      picture_(std::make_unique<ItemPicture>(this)) {}

EffectWidget::EffectWidget(Effect end, std::optional<Effect> start, QQuickItem* child,
                           QQuickItem* parent)
    : SingleChildItem(parent),
      end_(end),
      start_(start),
      state_(end, std::move(start)),
      query_(this, [this] { dependenciesChanged(); }),
      picture_(std::make_unique<ItemPicture>(this)) {
  // The child goes in first, since adoptRoll falls back on child() when the roll effect names no
  // content of its own.
  setChild(child);
  adoptRoll();
  query_.resolve();
  dependenciesChanged();
}

EffectWidget::~EffectWidget() = default;

void EffectWidget::componentComplete() {
  SingleChildItem::componentComplete();
  adoptRoll();
  query_.resolve();
  dependenciesChanged();
}

void EffectWidget::adoptRoll() {
  const auto* roll = end_.as<RollEffect>();
  // Made once: a later roll effect only changes the directions and content of the widget already
  // there, in refresh.
  if (roll == nullptr || rolling_ != nullptr) return;
  QQuickItem* content = roll->child != nullptr ? roll->child : child();
  // When the content is this view's child, the new widget takes it over; itemChange then clears
  // and hides it here, and the rolling widget's adopt shows it again.
  rolling_ = new RollingEffectWidget(content, roll->incoming, roll->outgoing, roll->travelFactor);
  rolling_->setParent(this);
  setChild(rolling_);
}

void EffectWidget::setEndValue(const QVariant& end) {
  if (!end.canConvert<Effect>()) {
    qWarning("EffectWidget: end must be an effect value");
    return;
  }
  if (isComponentComplete()) {
    setEnd(end.value<Effect>());
    return;
  }
  // Until the component is complete the start may still follow, so the state is made anew instead
  // of being told of a replaced end.
  end_ = end.value<Effect>();
  state_ = EffectViewState(end_, start_);
  emit endChanged();
}

void EffectWidget::setStartValue(const QVariant& start) {
  if (isComponentComplete()) {
    // The start belongs to the view's state from its creation on.
    qWarning("EffectWidget: start is fixed once the view is made");
    return;
  }
  if (start.isValid() && !start.canConvert<Effect>()) {
    qWarning("EffectWidget: start must be an effect value");
    return;
  }
  start_ = start.isValid() ? std::optional<Effect>(start.value<Effect>()) : std::nullopt;
  state_ = EffectViewState(end_, start_);
  emit startChanged();
}

void EffectWidget::setEnd(Effect end) {
  const bool changed = !(end == end_);
  end_ = end;
  // Resolved first, so that replaced knows whether a provider is above; without one it keeps the
  // start where it was.
  query_.resolve();
  state_.replaced(end, query_.provider() != nullptr);
  refresh();
  if (changed) emit endChanged();
}

bool EffectWidget::drawsMovedPicture() const {
  return picture_->shown();
}

void EffectWidget::resolveEffectQuery() {
  if (isComponentComplete() && query_.resolve()) dependenciesChanged();
}

void EffectWidget::itemChange(ItemChange change, const ItemChangeData& data) {
  SingleChildItem::itemChange(change, data);
  // A new parent may change what lies above every view below this one; a new window reaches
  // each item on its own.
  if (change == ItemParentHasChanged) resolveAllBelow(this);
  if (change == ItemSceneChange) resolveEffectQuery();
}

void EffectWidget::dependenciesChanged() {
  state_.dependenciesChanged(query_.query());
  refresh();
}

void EffectWidget::refresh() {
  shown_ = state_.build(query_.query(), textDirection());
  if (rolling_ != nullptr && shown_) {
    if (const auto* roll = shown_->as<RollEffect>()) {
      rolling_->setDirections(roll->incoming, roll->outgoing, roll->travelFactor);
      if (roll->child != nullptr) rolling_->setChild(roll->child);
    }
  }
  relayout();
}

QSizeF EffectWidget::boxFor(QSizeF childSize) const {
  if (const auto* align = shown_ ? shown_->as<AlignEffect>() : nullptr) {
    // A child 100 wide with a widthFactor of 2 gets a box of 200; childPosition then aligns it
    // within the spare 100.
    return {childSize.width() * align->widthFactor, childSize.height() * align->heightFactor};
  }
  return childSize;
}

QPointF EffectWidget::childPosition() const {
  const auto* align = shown_ ? shown_->as<AlignEffect>() : nullptr;
  if (align == nullptr || child() == nullptr) return {0, 0};
  // The child keeps its size; the box around it is that size times the factors.
  const QSizeF size = child()->size();
  const QSizeF box = boxFor(size);
  const Offset at =
      align->alignment.within(box.width() - size.width(), box.height() - size.height());
  return {at.x, at.y};
}

bool EffectWidget::isOwnItem(QQuickItem* item) const {
  // The picture's layer is a child item of this view, and itemChange must not adopt it as the
  // content.
  return picture_ != nullptr && picture_->isLayer(item);
}

// Scales or turns about a pivot, which is moved to the origin before the step and back after it.
// With px 50 and scale 2, x 60 becomes (60 - 50) * 2 + 50 = 70, and 50 stays. Other effects give
// the identity.
QMatrix4x4 EffectWidget::matrixFor(const Effect& effect, QSizeF size) const {
  QMatrix4x4 m;
  if (const auto* scale = effect.as<ScaleEffect>()) {
    const Offset pivot = scale->alignment.within(size.width(), size.height());
    const double px = pivot.x + scale->origin.x, py = pivot.y + scale->origin.y;
    m.translate(px, py);
    m.scale(scale->scaleX.value_or(scale->scale), scale->scaleY.value_or(scale->scale));
    m.translate(-px, -py);
  } else if (const auto* turn = effect.as<RotationEffect>()) {
    const Offset pivot = turn->alignment.within(size.width(), size.height());
    const double px = pivot.x + turn->origin.x, py = pivot.y + turn->origin.y;
    m.translate(px, py);
    // angle is in radians, while rotate takes degrees.
    m.rotate(turn->angle * 180.0 / std::numbers::pi, 0, 0, 1);
    m.translate(-px, -py);
  }
  return m;
}

void EffectWidget::childLaidOut() {
  QQuickItem* content = child();
  if (content == nullptr) return;

  const auto* fade = shown_ ? shown_->as<OpacityEffect>() : nullptr;
  if (fade != nullptr) {
    content->setOpacity(std::clamp(fade->opacity, 0.0, 1.0));
    touchedOpacity_ = true;
  } else if (touchedOpacity_) {
    // Only an opacity set here is set back, so a child's own opacity survives effects that don't
    // fade.
    content->setOpacity(1.0);
    touchedOpacity_ = false;
  }

  const QMatrix4x4 matrix = shown_ ? matrixFor(*shown_, content->size()) : QMatrix4x4();
  // The transform was added to the former content and has to go with it.
  if (transformed_ != content) {
    delete transform_;
    transform_ = nullptr;
  }
  // Made at the first matrix that is not the identity; after that the same content keeps it and it
  // only gets new matrices.
  if (transform_ == nullptr && !matrix.isIdentity()) {
    transform_ = new EffectTransform(this);
    transform_->appendToItem(content);
    transformed_ = content;
  }
  if (transform_ != nullptr) transform_->setMatrix(matrix);

  QPointF offset;
  if (const auto* slide = shown_ ? shown_->as<TranslateEffect>() : nullptr) {
    offset = slide->fractional
                 ? QPointF(slide->offset.x * content->width(), slide->offset.y * content->height())
                 : QPointF(slide->offset.x, slide->offset.y);
  }
  if (offset.isNull()) {
    picture_->hide();
  } else {
    picture_->show(content, QRectF(content->position() + offset, content->size()), content->z());
  }

  setClip(shown_ && shown_->as<ClipEffect>() != nullptr);
}

}  // namespace meridale
