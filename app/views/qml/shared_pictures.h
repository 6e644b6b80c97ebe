#pragma once

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSGImageNode>
#include <QSGOpacityNode>
#include <QSize>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

class QQuickWindow;
class QSGTexture;

namespace meridale {

// Runs `paint` whole on one thread of Qt's global pool while the caller waits. Qt's raster
// engine splits every fill of many spans (most fills of a tall picture) into tasks for that
// pool and waits for them, unless it already runs on one of the pool's threads: painted there,
// a picture costs one hand-over instead of several per fill. Runs in place on a pool thread,
// and when no pool thread is free.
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

// A node showing one shared picture (with an opacity of its own).
class SharedPictureNode : public QSGOpacityNode {
 public:
  explicit SharedPictureNode(QQuickWindow* window);

  // Shows `key`'s picture over `rect`, painting it only when it is not painted yet.
  template <typename Paint>
  void show(SharedPictures& pictures, QQuickWindow* window, const QByteArray& key, QSize pixels,
            qreal dpr, const QRectF& rect, Paint&& paint) {
    if (key_ != key) {
      const QImage picture = pictures.image(key, pixels, dpr, std::forward<Paint>(paint));
      auto made = pictures.texture(window, key, picture);
      image_->setTexture(made->texture.get());
      texture_ = std::move(made);
      key_ = key;
    }
    image_->setRect(rect);
  }

 private:
  QSGImageNode* image_ = nullptr;
  std::shared_ptr<SharedPictures::Texture> texture_;
  QByteArray key_;
};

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
