/*
 * Rolls from one content to the next as the query's value goes from 0 to 1, while its own implicit
 * size follows the new content. setChild keeps the outgoing item as previous_, and placeChildren
 * puts both at the centre and draws them moved through one picture each. The size runs on its own
 * ticker, with duration and curve read from the query when the content's size changes. Changes of
 * this item's size reach placeChildren through geometryChange.
 */
#include "tazel_effects/rolling_effect_widget.h"

#include <algorithm>
#include <cmath>

#include "item_picture.h"
#include "tazel_effects/roll_layers.h"

namespace meridale {

RollingEffectWidget::RollingEffectWidget(QQuickItem* child, RollDirection incoming,
                                         RollDirection outgoing, double travelFactor,
                                         QQuickItem* parent)
    : QQuickItem(parent),
      incoming_(incoming),
      outgoing_(outgoing),
      travelFactor_(travelFactor),
      query_(this, [this] { placeChildren(); }),
      incomingPicture_(std::make_unique<ItemPicture>(this)),
      outgoingPicture_(std::make_unique<ItemPicture>(this)) {
  child_ = child;
  adopt(child_);
  // The first content sets the size at once, with no run.
  shownSize_ = targetSize_ = contentSize();
  setImplicitSize(shownSize_.width(), shownSize_.height());
  query_.resolve();
  placeChildren();
}

RollingEffectWidget::~RollingEffectWidget() = default;

void RollingEffectWidget::adopt(QQuickItem* item) {
  if (item == nullptr) return;
  if (item->parentItem() != this) item->setParentItem(this);
  if (item->parent() == nullptr) item->setParent(this);
  item->setVisible(true);
  // An item can come back as content, so the unique connections keep it from reporting twice.
  connect(item, &QQuickItem::widthChanged, this, &RollingEffectWidget::followChildSize,
          Qt::UniqueConnection);
  connect(item, &QQuickItem::heightChanged, this, &RollingEffectWidget::followChildSize,
          Qt::UniqueConnection);
}

QSizeF RollingEffectWidget::contentSize() const {
  return child_ != nullptr ? child_->size() : QSizeF(0, 0);
}

void RollingEffectWidget::setChild(QQuickItem* child) {
  if (child == child_) return;
  // A roll cut short drops the content that was still leaving, unless that one is coming back in.
  if (previous_ != nullptr && previous_ != child) previous_->setVisible(false);
  previous_ = child_;
  hasPrevious_ = true;
  child_ = child;
  adopt(child_);
  // The incoming content stacks above the outgoing one, matching the z of their pictures.
  if (child_ != nullptr && previous_ != nullptr) child_->stackAfter(previous_);
  followChildSize();
  // followChildSize places nothing when it starts the size ticker, so the new pair is placed here.
  placeChildren();
}

void RollingEffectWidget::setDirections(RollDirection incoming, RollDirection outgoing,
                                        double travelFactor) {
  incoming_ = incoming;
  outgoing_ = outgoing;
  travelFactor_ = travelFactor;
  placeChildren();
}

void RollingEffectWidget::followChildSize() {
  const QSizeF target = contentSize();
  if (target == targetSize_) {
    placeChildren();
    return;
  }
  targetSize_ = target;
  // Goes on from the size shown now: half way from 100 to 200, a new target of 50 starts at 150.
  fromSize_ = shownSize_;
  const auto query = query_.query();
  sizeDuration_ = query ? query->duration : FrameScheduler::Duration::zero();
  sizeCurve_ = query ? query->curve : Curve::linear();
  sizeTicker_.reset();
  // Without a duration the size jumps, which also keeps t below from dividing by zero.
  if (sizeDuration_ <= FrameScheduler::Duration::zero()) {
    shownSize_ = targetSize_;
    setImplicitSize(shownSize_.width(), shownSize_.height());
    placeChildren();
    return;
  }
  sizeTicker_ = std::make_unique<Ticker>(query_.frameScheduler(), [this](auto elapsed) {
    const double t = std::min(
        1.0, std::chrono::duration<double>(elapsed) / std::chrono::duration<double>(sizeDuration_));
    const double k = sizeCurve_.transform(t);
    // A curve may overshoot: from 100 to 0 with k at 1.1 the mix is -10, and no size may be
    // negative.
    auto mix = [k](double a, double b) { return std::max(0.0, a + (b - a) * k); };
    shownSize_ = {mix(fromSize_.width(), targetSize_.width()),
                  mix(fromSize_.height(), targetSize_.height())};
    if (t >= 1.0) sizeTicker_->stop();
    setImplicitSize(shownSize_.width(), shownSize_.height());
  });
  sizeTicker_->start();
}

void RollingEffectWidget::placeChildren() {
  // Moving the children below reports their geometry back here; one pass is enough.
  if (placing_) return;
  placing_ = true;
  const auto query = query_.query();
  // Without a query the roll counts as finished.
  const double v = query ? query->value : 1.0;
  const auto layers = RollLayers::at(v, hasPrevious_, incoming_, outgoing_, travelFactor_);

  // While a roll is under way both contents are drawn as pictures, even where one stands in
  // place: a picture shows from the frame after it is made, so they are made when the roll
  // starts.
  const bool rolling = previous_ != nullptr && previous_ != child_ && std::clamp(v, 0.0, 1.0) < 1.0;

  // Each content at its natural size, centred; its picture moved by its offset.
  auto place = [this, rolling](QQuickItem* item, const Offset& by, ItemPicture& picture, qreal z) {
    // An item 40 wide in a widget 100 wide stands at 30; with by.x at -0.5 its picture is drawn at
    // 10.
    const QPointF at((width() - item->width()) / 2, (height() - item->height()) / 2);
    item->setPosition(at);
    const QPointF moved(by.x * item->width(), by.y * item->height());
    if ((moved.isNull() && !rolling) || !item->isVisible()) {
      picture.hide();
      return QRectF();
    }
    const QRectF drawn(at + moved, item->size());
    picture.show(item, drawn, z);
    return drawn;
  };

  // Emptied first, so a content that is not there reports an empty rectangle.
  incomingAt_ = outgoingAt_ = QRectF();
  if (previous_ != nullptr && previous_ != child_) {
    // Once it has rolled all the way out it leaves the tab order too.
    previous_->setVisible(rolling);
    // Runs after setVisible, since place hides the picture of an item that isn't visible.
    outgoingAt_ = place(previous_, layers.outgoing, *outgoingPicture_, 0);
  } else {
    outgoingPicture_->hide();
  }
  if (child_ != nullptr) {
    incomingAt_ = place(child_, layers.incoming, *incomingPicture_, 1);
  } else {
    incomingPicture_->hide();
  }
  placing_ = false;
}

void RollingEffectWidget::resolveEffectQuery() {
  if (query_.resolve()) placeChildren();
}

QRectF RollingEffectWidget::incomingPicture() const {
  return incomingAt_;
}

QRectF RollingEffectWidget::outgoingPicture() const {
  return outgoingAt_;
}

void RollingEffectWidget::itemChange(ItemChange change, const ItemChangeData& data) {
  QQuickItem::itemChange(change, data);
  // A new parent may change what lies above every view below this one; a new window reaches
  // each item on its own.
  if (change == ItemParentHasChanged) resolveAllBelow(this);
  if (change == ItemSceneChange) resolveEffectQuery();
}

void RollingEffectWidget::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickItem::geometryChange(newGeometry, oldGeometry);
  // Centring depends on the size alone, so a mere move places nothing.
  if (newGeometry.size() != oldGeometry.size()) placeChildren();
}

}  // namespace meridale
