#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QRectF>

namespace meridale {

// Draws an item somewhere else than where it stands: a live picture of `source` at a place in
// `host`, while the item itself is kept out of the frame but stays where it is, so it takes
// input at its own place. This is how a slide moves what is seen and not where clicks land.
// The picture is a texture layer, made only while something is moved. Qt Quick fills a layer
// from the frame after its source is set, so a picture should be made a frame before it moves
// away from the item's place where that matters.
class ItemPicture {
 public:
  explicit ItemPicture(QQuickItem* host) : host_(host) {}
  ~ItemPicture();

  ItemPicture(const ItemPicture&) = delete;
  ItemPicture& operator=(const ItemPicture&) = delete;

  // Shows `source` at `place` (in the host's coordinates) instead of where it stands.
  void show(QQuickItem* source, const QRectF& place, qreal z = 0);
  // Lets the source draw itself again.
  void hide();

  bool shown() const { return layer_ != nullptr && layer_->isVisible(); }
  bool isLayer(const QQuickItem* item) const { return item != nullptr && item == layer_; }

 private:
  QQuickItem* host_;
  QPointer<QQuickItem> layer_;
};

}  // namespace meridale
