/*
 * Paints a blurred, stadium-shaped copy of an area of another item. Setters and changes of size,
 * scene or pixel ratio end in scheduleGrab, which joins them into one grab; the source delivers
 * its picture later, and take crops, blurs and masks it into the image that paint draws. One
 * picture is under way at a time, and a change during that time discards it and starts again. Only
 * the source's size is watched, so new content inside it needs a call to refresh.
 */
#include "ui/frosted_backdrop.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/blurred_mask.h"

namespace meridale {

FrostedBackdrop::FrostedBackdrop(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
}

void FrostedBackdrop::setSource(QQuickItem* source) {
  if (source_ == source) return;
  // Without this, size changes of the former source would go on asking for copies.
  disconnect(sourceWidth_);
  disconnect(sourceHeight_);
  source_ = source;
  if (source_) {
    sourceWidth_ =
        connect(source_, &QQuickItem::widthChanged, this, &FrostedBackdrop::scheduleGrab);
    sourceHeight_ =
        connect(source_, &QQuickItem::heightChanged, this, &FrostedBackdrop::scheduleGrab);
  }
  emit sourceChanged();
  scheduleGrab();
}

void FrostedBackdrop::setSourceRect(const QRectF& rect) {
  if (sourceRect_ == rect) return;
  sourceRect_ = rect;
  emit sourceRectChanged();
  scheduleGrab();
}

void FrostedBackdrop::setSigma(qreal sigma) {
  if (sigma_ == sigma) return;
  sigma_ = sigma;
  emit sigmaChanged();
  scheduleGrab();
}

void FrostedBackdrop::refresh() {
  scheduleGrab();
}

void FrostedBackdrop::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
  // A mere move needs no new copy: the area taken comes from sourceRect_, not from where this item
  // stands.
  if (newGeometry.size() != oldGeometry.size()) scheduleGrab();
}

void FrostedBackdrop::itemChange(ItemChange change, const ItemChangeData& data) {
  QQuickPaintedItem::itemChange(change, data);
  // Grabbing gives up without a window, so entering one calls for another try. A new pixel ratio
  // changes the size of the picture wanted.
  if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged) scheduleGrab();
}

// Changes that come together (a layout moving and sizing the button) make one copy.
void FrostedBackdrop::scheduleGrab() {
  if (scheduled_) return;
  scheduled_ = true;
  QTimer::singleShot(0, this, [this] {
    // Cleared before grabbing, so that a change arriving during the grab can schedule the next
    // one.
    scheduled_ = false;
    grab();
  });
}

void FrostedBackdrop::grab() {
  // A picture is being taken: the newest state is taken once it is in.
  if (pending_) {
    again_ = true;
    return;
  }
  // Without a window or a positive size on both sides there is nothing to take; the last frost
  // stays as it is.
  if (!source_ || window() == nullptr || source_->window() == nullptr || width() <= 0 ||
      height() <= 0 || source_->width() <= 0 || source_->height() <= 0) {
    return;
  }
  const qreal dpr = window()->effectiveDevicePixelRatio();
  // Rounded up so that no part of a pixel is lost: 101 wide at a ratio of 1.5 is 151.5, so 152.
  const QSize pixels(static_cast<int>(std::ceil(source_->width() * dpr)),
                     static_cast<int>(std::ceil(source_->height() * dpr)));
  pending_ = source_->grabToImage(pixels);
  if (!pending_) return;
  // Kept from the moment of the request. The source may change size before the picture is in, and
  // take needs the size the picture was made for.
  const QSizeF sourceSize = source_->size();
  connect(pending_.data(), &QQuickItemGrabResult::ready, this, [this, sourceSize] {
    // Released once its signal has returned, not inside it.
    QSharedPointer<QQuickItemGrabResult> done = std::exchange(pending_, {});
    QTimer::singleShot(0, this, [done] {});
    const QImage picture = done ? done->image() : QImage();
    // Something changed while this picture was being taken, so it is out of date and dropped
    // unblurred.
    if (again_) {
      again_ = false;
      scheduleGrab();
      return;
    }
    take(picture, sourceSize);
  });
}

void FrostedBackdrop::take(const QImage& picture, QSizeF sourceSize) {
  if (picture.isNull() || sourceSize.isEmpty()) return;
  // Picture pixels per unit of the source: 400 pixels for a width of 200 give 2. An empty
  // sourceRect_ stands for the whole source.
  const qreal scale = picture.width() / sourceSize.width();
  const QRectF area = sourceRect_.isEmpty() ? QRectF(QPointF(0, 0), sourceSize) : sourceRect_;
  const QRect wanted(static_cast<int>(std::floor(area.x() * scale)),
                     static_cast<int>(std::floor(area.y() * scale)),
                     static_cast<int>(std::ceil(area.width() * scale)),
                     static_cast<int>(std::ceil(area.height() * scale)));
  // Blurred with what lies around it, as far as the blur reaches.
  const int pad = static_cast<int>(std::ceil(3 * sigma_ * scale));
  const QRect around = wanted.adjusted(-pad, -pad, pad, pad).intersected(picture.rect());
  if (around.isEmpty()) return;
  const QImage blurred = blurImage(picture.copy(around), sigma_ * scale);
  const qreal dpr = window() != nullptr ? window()->effectiveDevicePixelRatio() : scale;
  const QSize size(static_cast<int>(std::ceil(width() * dpr)),
                   static_cast<int>(std::ceil(height() * dpr)));
  QImage frost(size, QImage::Format_ARGB32_Premultiplied);
  frost.fill(Qt::transparent);
  {
    // Ends with its block, so nothing is painting on the image when it is given its ratio and
    // kept.
    QPainter p(&frost);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The wanted area is expressed in the crop's coordinates. Starting at 100 with a pad of 60,
    // the crop begins at 40 and the area at 60 within it; starting at 20, the crop is cut at 0 and
    // the area begins at 20.
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), blurred,
                QRectF(wanted.translated(-around.topLeft())));
    // Only the stadium keeps the frost.
    QImage stadium(size, QImage::Format_ARGB32_Premultiplied);
    stadium.fill(Qt::transparent);
    {
      QPainter s(&stadium);
      s.setRenderHint(QPainter::Antialiasing);
      // Half the shorter side makes the ends half circles: 120 by 40 gives a radius of 20.
      const qreal radius = std::min(size.width(), size.height()) / 2.0;
      QPainterPath path;
      path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
      s.fillPath(path, Qt::black);
    }
    // DestinationIn keeps what is already painted in proportion to the mask's alpha, so the
    // corners become transparent and the edge stays smooth.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, stadium);
  }
  // Set only after painting, because a painter on an image with a ratio works in logical units,
  // and everything above counts pixels.
  frost.setDevicePixelRatio(dpr);
  frost_ = frost;
  ++revision_;
  emit revisionChanged();
  update();
}

void FrostedBackdrop::paint(QPainter* painter) {
  if (frost_.isNull()) return;
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->drawImage(QRectF(0, 0, width(), height()), frost_);
}

}  // namespace meridale
