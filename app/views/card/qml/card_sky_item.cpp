#include "card_sky_item.h"

#include <QCache>
#include <QHash>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGOpacityNode>
#include <QSGTexture>

#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

namespace meridale {

namespace {

// Painted skies by look and size, shared by every card and window: about fifty card skies.
class SkyImages {
 public:
  static SkyImages& shared() {
    static SkyImages instance;
    return instance;
  }

  template <typename Paint>
  QImage get(const QByteArray& key, QSize pixels, qreal dpr, Paint&& paint) {
    std::lock_guard lock(mutex_);
    if (const QImage* hit = images_.object(key)) return *hit;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      paint(painter);
    }
    painted_.fetch_add(1, std::memory_order_relaxed);
    images_.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes()));
    return image;
  }

  int painted() const { return painted_.load(std::memory_order_relaxed); }

 private:
  std::mutex mutex_;
  QCache<QByteArray, QImage> images_{8 * 1024 * 1024};
  std::atomic<int> painted_{0};
};

// One window's texture of one painted sky, alive while a card's node shows it.
struct SkyTexture {
  std::unique_ptr<QSGTexture> texture;
};

// Textures by window and key. Nodes hold them, so a texture goes with the last node showing it
// (on the render thread, where nodes are deleted).
class SkyTextures {
 public:
  static std::shared_ptr<SkyTexture> get(QQuickWindow* window, const QByteArray& key,
                                         const QImage& image) {
    static std::mutex mutex;
    using Textures = QHash<QByteArray, std::weak_ptr<SkyTexture>>;
    static std::map<QQuickWindow*, Textures> windows;
    std::lock_guard lock(mutex);
    Textures& textures = windows[window];
    if (auto found = textures.value(key).lock()) return found;
    if (textures.size() > 256) {
      textures.removeIf([](Textures::iterator it) { return it.value().expired(); });
    }
    auto made = std::make_shared<SkyTexture>();
    made->texture.reset(window->createTextureFromImage(image));
    textures.insert(key, made);
    return made;
  }
};

class CardSkyNode : public QSGOpacityNode {
 public:
  QSGImageNode* image = nullptr;
  std::shared_ptr<SkyTexture> texture;
  QByteArray key;
};

template <typename T>
void append(QByteArray& key, T value) {
  key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

}  // namespace

CardSkyItem::CardSkyItem(QQuickItem* parent) : SkyItem(parent) {
  setAntialiasing(true);
}

void CardSkyItem::setRadius(qreal& field, double value) {
  if (field == value) return;
  field = value;
  emit shapeChanged();
  QQuickPaintedItem::update();
}

void CardSkyItem::paintShape(QPainter& painter, const SkyFrame& frame, QSizeF area) const {
  if (radii_ != CornerRadii::all(0)) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(roundedSuperellipse(QRectF(QPointF(), area), radii_));
  }
  paintFrame(painter, frame, area);
}

void CardSkyItem::paint(QPainter* painter) {
  const SkyFrame frame = frameToPaint();
  painter->setOpacity(paintedOpacity());
  paintShape(*painter, frame, size());
}

int CardSkyItem::paintedImages() {
  return SkyImages::shared().painted();
}

QSGNode* CardSkyItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
  auto* node = static_cast<CardSkyNode*>(old);
  const QSizeF area = size();
  const double opacity = paintedOpacity();
  QQuickWindow* shown = window();
  if (shown == nullptr || area.isEmpty() || opacity <= 0) {
    delete node;
    return nullptr;
  }
  const qreal dpr = shown->effectiveDevicePixelRatio();
  const QSize pixels(static_cast<int>(std::ceil(area.width() * dpr)),
                     static_cast<int>(std::ceil(area.height() * dpr)));
  const SkyFrame frame = frameToPaint();
  // The look in 8-bit colours: skies that differ by less paint alike.
  QByteArray key;
  key.reserve(96);
  for (const SkyColor& color : frame.gradient.colors()) append(key, color.toArgb());
  append(key, static_cast<int>(std::lround(frame.starOpacity * 1000)));
  append(key, pixels.width());
  append(key, pixels.height());
  append(key, dpr);
  append(key, radii_.topLeft);
  append(key, radii_.topRight);
  append(key, radii_.bottomRight);
  append(key, radii_.bottomLeft);
  append(key, radius());
  append(key, grayscale());
  append(key, enforceMinHeight());
  append(key, minHeight());
  append(key, flatColor().isValid() ? flatColor().rgba() : 0u);
  append(key, flatColor().isValid());

  if (node == nullptr) {
    node = new CardSkyNode;
    node->image = shown->createImageNode();
    node->image->setOwnsTexture(false);
    node->image->setFiltering(QSGTexture::Linear);
    node->appendChildNode(node->image);
  }
  if (node->key != key) {
    const QImage image = SkyImages::shared().get(
        key, pixels, dpr, [&](QPainter& painter) { paintShape(painter, frame, area); });
    auto texture = SkyTextures::get(shown, key, image);
    node->image->setTexture(texture->texture.get());
    node->texture = std::move(texture);
    node->key = key;
  }
  node->image->setRect(QRectF(QPointF(), area));
  node->setOpacity(opacity);
  return node;
}

}  // namespace meridale
