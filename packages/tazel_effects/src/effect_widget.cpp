#include "tazel_effects/effect_widget.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

#include "child_paint_effect.h"
#include "tazel_effects/rolling_effect_widget.h"

namespace meridale {

namespace {

QWidget* contentFor(const Effect& end, QWidget* child) {
  if (const auto* roll = end.as<RollEffect>()) {
    return new RollingEffectWidget(roll->child != nullptr ? roll->child : child, roll->incoming,
                                   roll->outgoing, roll->travelFactor);
  }
  return child;
}

QSize scaled(QSize size, double widthFactor, double heightFactor) {
  return {static_cast<int>(std::ceil(size.width() * widthFactor)),
          static_cast<int>(std::ceil(size.height() * heightFactor))};
}

}  // namespace

EffectWidget::EffectWidget(Effect end, std::optional<Effect> start, QWidget* child, QWidget* parent)
    : SingleChildWidget(contentFor(end, child), parent),
      state_(end, std::move(start)),
      query_(this, [this] { dependenciesChanged(); }) {
  if (end.as<RollEffect>() != nullptr) rolling_ = static_cast<RollingEffectWidget*>(this->child());
  query_.resolve();
  dependenciesChanged();
}

EffectWidget::~EffectWidget() = default;

void EffectWidget::setEnd(Effect end) {
  query_.resolve();
  state_.replaced(end, query_.provider() != nullptr);
  refresh();
}

TextDirection EffectWidget::textDirection() const {
  return layoutDirection() == Qt::RightToLeft ? TextDirection::rtl : TextDirection::ltr;
}

void EffectWidget::dependenciesChanged() {
  state_.dependenciesChanged(query_.query());
  refresh();
}

void EffectWidget::refresh() {
  const auto previous = shown_;
  shown_ = state_.build(query_.query(), textDirection());
  QWidget* content = child();
  if (content == nullptr) return;

  const auto* fade = shown_ ? shown_->as<OpacityEffect>() : nullptr;
  if (fade != nullptr && fade->opacity < 1.0) {
    if (opacity_ == nullptr) {
      opacity_ = new QGraphicsOpacityEffect;
      content->setGraphicsEffect(opacity_);
    }
    opacity_->setOpacity(std::clamp(fade->opacity, 0.0, 1.0));
    opacity_->setEnabled(true);
  } else if (opacity_ != nullptr) {
    opacity_->setEnabled(false);
  }

  if (rolling_ != nullptr && shown_) {
    if (const auto* roll = shown_->as<RollEffect>()) {
      rolling_->setDirections(roll->incoming, roll->outgoing, roll->travelFactor);
      if (roll->child != nullptr) rolling_->setChild(roll->child);
    }
  }

  const bool alignChanged =
      (previous && previous->as<AlignEffect>()) || (shown_ && shown_->as<AlignEffect>());
  if (alignChanged && !(previous == shown_)) updateGeometry();
  layoutChild();
  update();
}

QRect EffectWidget::childRect() const {
  QWidget* content = child();
  if (content == nullptr) return rect();
  const auto* align = shown_ ? shown_->as<AlignEffect>() : nullptr;
  if (align == nullptr) return rect();
  // The child keeps its own size; the box around it is that size times the factors.
  const QSize hint = content->sizeHint().expandedTo(content->minimumSizeHint());
  const int childWidth = align->widthFactor == 1.0 ? width() : hint.width();
  const int childHeight =
      align->heightFactor == 1.0
          ? height()
          : (content->hasHeightForWidth() ? content->heightForWidth(childWidth) : hint.height());
  const Offset at = align->alignment.within(width() - childWidth, height() - childHeight);
  return {static_cast<int>(std::round(at.x)), static_cast<int>(std::round(at.y)), childWidth,
          childHeight};
}

QTransform EffectWidget::transformFor(const Effect& effect, const QRect& r) const {
  QTransform t;
  if (const auto* slide = effect.as<TranslateEffect>()) {
    const double dx = slide->fractional ? slide->offset.x * r.width() : slide->offset.x;
    const double dy = slide->fractional ? slide->offset.y * r.height() : slide->offset.y;
    t.translate(dx, dy);
  } else if (const auto* scale = effect.as<ScaleEffect>()) {
    const Offset pivot = scale->alignment.within(r.width(), r.height());
    const double px = r.x() + pivot.x + scale->origin.x, py = r.y() + pivot.y + scale->origin.y;
    t.translate(px, py);
    t.scale(scale->scaleX.value_or(scale->scale), scale->scaleY.value_or(scale->scale));
    t.translate(-px, -py);
  } else if (const auto* turn = effect.as<RotationEffect>()) {
    const Offset pivot = turn->alignment.within(r.width(), r.height());
    const double px = r.x() + pivot.x + turn->origin.x, py = r.y() + pivot.y + turn->origin.y;
    t.translate(px, py);
    t.rotate(turn->angle * 180.0 / std::numbers::pi);
    t.translate(-px, -py);
  }
  return t;
}

std::optional<QPainterPath> EffectWidget::clipFor(const Effect& effect, QSizeF size) {
  const auto* clip = effect.as<ClipEffect>();
  // Qt already clips a child to its parent's rectangle; only rounded corners need painting.
  if (clip == nullptr || clip->borderRadius.isZero()) return std::nullopt;
  const auto& radius = clip->borderRadius;
  const double w = size.width(), h = size.height();
  auto corner = [](double x, double y, double r) { return QRectF(x, y, 2 * r, 2 * r); };
  QPainterPath path;
  path.moveTo(radius.topLeft, 0);
  path.lineTo(w - radius.topRight, 0);
  path.arcTo(corner(w - 2 * radius.topRight, 0, radius.topRight), 90, -90);
  path.lineTo(w, h - radius.bottomRight);
  path.arcTo(corner(w - 2 * radius.bottomRight, h - 2 * radius.bottomRight, radius.bottomRight), 0,
             -90);
  path.lineTo(radius.bottomLeft, h);
  path.arcTo(corner(0, h - 2 * radius.bottomLeft, radius.bottomLeft), 270, -90);
  path.lineTo(0, radius.topLeft);
  path.arcTo(corner(0, 0, radius.topLeft), 180, -90);
  path.closeSubpath();
  return path;
}

void EffectWidget::layoutChild() {
  QWidget* content = child();
  if (content == nullptr) return;
  const QRect r = childRect();
  content->setGeometry(r);
  // Fractional slides, pivots and corners depend on the child's size, so they follow layout.
  const QRect local(QPoint(0, 0), r.size());
  const QTransform transform = shown_ ? transformFor(*shown_, local) : QTransform();
  auto clip = shown_ ? clipFor(*shown_, local.size()) : std::nullopt;
  grabbing_ = !transform.isIdentity() || clip.has_value();
  if (grabbing_ && paintEffect_ == nullptr) {
    paintEffect_ = new ChildPaintEffect;
    content->setGraphicsEffect(paintEffect_);
  }
  if (paintEffect_ != nullptr) {
    paintEffect_->setTransform(transform);
    paintEffect_->setClip(std::move(clip));
    paintEffect_->setEnabled(grabbing_);
  }
}

QSize EffectWidget::sizeHint() const {
  const QSize hint = SingleChildWidget::sizeHint();
  if (const auto* align = shown_ ? shown_->as<AlignEffect>() : nullptr) {
    return scaled(hint, align->widthFactor, align->heightFactor);
  }
  return hint;
}

QSize EffectWidget::minimumSizeHint() const {
  const QSize hint = SingleChildWidget::minimumSizeHint();
  if (const auto* align = shown_ ? shown_->as<AlignEffect>() : nullptr) {
    return scaled(hint, std::min(1.0, align->widthFactor), std::min(1.0, align->heightFactor));
  }
  return hint;
}

bool EffectWidget::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show ||
      event->type() == QEvent::LayoutDirectionChange) {
    if (query_.resolve() || event->type() == QEvent::LayoutDirectionChange) dependenciesChanged();
  }
  return SingleChildWidget::event(event);
}

}  // namespace meridale
