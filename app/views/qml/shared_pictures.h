#pragma once

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSGImageNode>
#include <QSGOpacityNode>
#include <QSGTexture>
#include <QSize>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class QQuickItem;
class QQuickWindow;

namespace meridale {

// Runs `paint` whole on one thread of Qt's global pool while the caller waits. Qt's raster
// engine splits every fill of many spans (most fills of a tall picture) into tasks for that
// pool and waits for them, unless it already runs on one of the pool's threads: painted there,
// a picture costs one hand-over instead of several per fill. Runs in place on a pool thread,
// and when no pool thread is free. (Painting in bands of a few rows on the calling thread does
// not avoid the pool: the engine gathers an antialiased fill's spans across rows before it
// splits them, and a card's picture then costs dozens of hand-overs.)
void paintInOnePiece(const std::function<void()>& paint);

// Pictures that many items show alike (a list's card skies, sliders, clock lines): each look is
// painted once into an image kept by its key, and each window makes one texture of it, kept
// while a node shows it. The key holds exactly what changes the pixels.
class SharedPictures {
 public:
  explicit SharedPictures(qsizetype cacheBytes) : images_(cacheBytes) {}

  // Pictures at least this many device pixels tall are painted in one piece.
  static constexpr int kOnePieceRows = 48;

  // The picture of `key`, painted by `paint` on a transparent image of `pixels` at `dpr` when
  // no item has it yet.
  template <typename Paint>
  QImage image(const QByteArray& key, QSize pixels, qreal dpr, Paint&& paint) {
    std::lock_guard lock(mutex_);
    if (const QImage* hit = images_.object(key)) return *hit;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    const auto draw = [&] {
      image.fill(Qt::transparent);
      QPainter painter(&image);
      paint(painter);
    };
    if (pixels.height() >= kOnePieceRows) {
      paintInOnePiece(draw);
    } else {
      draw();
    }
    painted_.fetch_add(1, std::memory_order_relaxed);
    images_.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes()));
    return image;
  }

  // The picture of `key`, made by `make` on this thread into an image of `pixels` at `dpr`
  // (its pixels undefined) when no item has it yet: for pictures made without fills of many
  // spans, which would go to Qt's pool.
  template <typename Make>
  QImage madeImage(const QByteArray& key, QSize pixels, qreal dpr, Make&& make) {
    std::lock_guard lock(mutex_);
    if (const QImage* hit = images_.object(key)) return *hit;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    make(image);
    painted_.fetch_add(1, std::memory_order_relaxed);
    images_.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes()));
    return image;
  }

  // How many pictures were painted (each a miss).
  int painted() const { return painted_.load(std::memory_order_relaxed); }

  struct Texture {
    std::unique_ptr<QSGTexture> texture;
    ~Texture();
  };
  // The window's texture of `key`'s picture. Nodes hold it, so it goes with the last node
  // showing it (on the render thread, where nodes are deleted).
  std::shared_ptr<Texture> texture(QQuickWindow* window, const QByteArray& key,
                                   const QImage& image);

 private:
  std::mutex mutex_;
  QCache<QByteArray, QImage> images_;
  std::atomic<int> painted_{0};
  std::mutex texturesMutex_;
  std::map<QQuickWindow*, QHash<QByteArray, std::weak_ptr<Texture>>> textures_;
};

// A node showing one shared picture (with an opacity of its own), in bands of at most
// kBandRows device rows. Qt's raster engine hands any blend of more than about 95 spans to its
// global pool in pieces and waits for them; a row is a span, or several where the window draws
// into a region of several rectangles (around a moving item). On the software scene graph a
// picture drawn in one piece wakes the pool at every repaint; drawn in bands of two thirds of
// that, it is drawn where the frame is whenever the window draws whole rows again (a scrub
// draws home's rows whole, see RowBackdropItem); every band is one node more for the window to
// go over at each frame.
class SharedPictureNode : public QSGOpacityNode {
 public:
  static constexpr int kBandRows = 64;

  // `filtering`: how the bands sample their texture (Nearest: a picture always shown at its own
  // pixels). On the software scene graph Linear bands are drawn unfiltered while their item is
  // shown at its own size (see followScaleOf): a picture shown at its own pixels (moved by whole
  // or part pixels, at any pixel ratio) is drawn alike either way there, but a filtered one goes
  // the raster engine's slow way, span by span.
  explicit SharedPictureNode(QQuickWindow* window,
                             QSGTexture::Filtering filtering = QSGTexture::Linear);

  // Samples the bands as `item` is shown: on the software scene graph unfiltered at the item's
  // own size, with the filtering asked for where the item or what holds it is scaled (a card's
  // preview fitted into a sheet), so that a scaled picture is not drawn by its nearest pixels.
  // Called by the item as it updates its node; the first call decides, as the node is made
  // where the item is shown (a step of a scrub walks no item's parents for it).
  void followScaleOf(const QQuickItem& item);

  // Shows `key`'s picture from `rect`'s top left corner, painting it only when it is not
  // painted yet. It is shown at its own pixels (over `rect` when that is a whole number of them):
  // squeezed into a fraction of a pixel less, its bands' rows would meet between pixels and
  // show seams.
  template <typename Paint>
  void show(SharedPictures& pictures, QQuickWindow* window, const QByteArray& key, QSize pixels,
            qreal dpr, const QRectF& area, Paint&& paint) {
    showPicture(pictures, window, key, dpr, area,
                [&] { return pictures.image(key, pixels, dpr, std::forward<Paint>(paint)); });
  }
  // The same for a picture made by `make` on this thread (see SharedPictures::madeImage).
  template <typename Make>
  void showMade(SharedPictures& pictures, QQuickWindow* window, const QByteArray& key, QSize pixels,
                qreal dpr, const QRectF& area, Make&& make) {
    showPicture(pictures, window, key, dpr, area,
                [&] { return pictures.madeImage(key, pixels, dpr, std::forward<Make>(make)); });
  }

  // The bands now shown (for tests).
  int bands() const { return static_cast<int>(bands_.size()); }

 private:
  template <typename Get>
  void showPicture(SharedPictures& pictures, QQuickWindow* window, const QByteArray& key, qreal dpr,
                   const QRectF& area, Get&& get) {
    if (key_ != key || (!texture_ && !empty_)) {
      const QImage picture = get();
      key_ = key;
      // A picture cut to what it shows: its offset says where it lies.
      offset_ = picture.offset();
      empty_ = picture.isNull();
      if (empty_) {
        texture_.reset();
        showTexture(nullptr, QSize(), QRectF());
        return;
      }
      auto made = pictures.texture(window, key, picture);
      showTexture(made->texture.get(), picture.size(), placed(area, picture.size(), dpr));
      texture_ = std::move(made);
    } else if (texture_) {
      showTexture(texture_->texture.get(), pixels_, placed(area, pixels_, dpr));
    }
  }
  QRectF placed(const QRectF& area, QSize pixels, qreal dpr) const {
    return QRectF(area.topLeft() + QPointF(offset_) / dpr, QSizeF(pixels) / dpr);
  }

  // Lays `texture` (of `pixels`) out over `rect`, one band per kBandRows rows of it.
  void showTexture(QSGTexture* texture, QSize pixels, const QRectF& rect);

  QQuickWindow* window_;
  QSGTexture::Filtering asked_;
  bool software_;
  bool scaleKnown_ = false;
  QSGTexture::Filtering filtering_;
  std::vector<QSGImageNode*> bands_;  // children of this node, which owns them
  std::shared_ptr<SharedPictures::Texture> texture_;
  QByteArray key_;
  QSize pixels_;
  QRectF rect_;
  QPoint offset_;
  bool empty_ = false;
};

// The part of `image` that is not transparent, with its offset in `image` (a null image when
// nothing shows): a picture that shows little costs the frame only that little.
QImage croppedToContent(const QImage& image);

// Appends a value's bytes to a picture key.
template <typename T>
void appendToKey(QByteArray& key, const T& value) {
  key.append(reinterpret_cast<const char*>(&value), sizeof value);
}
inline void appendToKey(QByteArray& key, const QString& text) {
  appendToKey(key, text.size());
  key.append(reinterpret_cast<const char*>(text.constData()), text.size() * 2);
}

}  // namespace meridale
