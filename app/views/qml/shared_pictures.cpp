/*
 * Gets pictures onto the screen: paints them on a pool thread, uploads each as one texture per
 * window, and lays that texture out as a stack of bands. Nodes hold the textures through shared
 * pointers while the table here keeps weak ones, so a texture lives only as long as something
 * shows it. The bands of a node all sample that one texture, and later updates touch only what
 * changed.
 */
#include "shared_pictures.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSGTexture>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>

namespace meridale {

void paintInOnePiece(const std::function<void()>& paint) {
  QThreadPool* pool = QThreadPool::globalInstance();
  if (pool->contains(QThread::currentThread())) {
    paint();
    return;
  }
  QSemaphore done;
  // The task borrows `paint` and `done` by reference, which holds because the caller stays blocked
  // in acquire() until the task has released.
  if (!pool->tryStart([&] {
        paint();
        done.release();
      })) {
    paint();
    return;
  }
  done.acquire();
}

SharedPictures::Texture::~Texture() = default;

std::shared_ptr<SharedPictures::Texture> SharedPictures::texture(QQuickWindow* window,
                                                                 const QByteArray& key,
                                                                 const QImage& image) {
  std::lock_guard lock(texturesMutex_);
  auto& textures = textures_[window];
  if (auto found = textures.value(key).lock()) return found;
  // Entries outlive their textures, as the table holds them weakly. Expired ones are swept only
  // past 256 entries; live ones stay, however many there are.
  if (textures.size() > 256) {
    textures.removeIf([](auto it) { return it.value().expired(); });
  }
  auto made = std::make_shared<Texture>();
  made->texture.reset(window->createTextureFromImage(image));
  textures.insert(key, made);
  return made;
}

SharedPictureNode::SharedPictureNode(QQuickWindow* window, QSGTexture::Filtering filtering)
    : window_(window),
      asked_(filtering),
      software_(window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software),
      filtering_(software_ ? QSGTexture::Nearest : filtering) {}

void SharedPictureNode::followScaleOf(const QQuickItem& item) {
  if (!software_ || scaleKnown_) return;
  scaleKnown_ = true;
  // A unit square of the item, in the window: a square of one unit unless something scales it.
  const QSizeF unit = item.mapRectToScene(QRectF(0, 0, 1, 1)).size();
  const bool ownSize = std::abs(unit.width() - 1) < 1e-6 && std::abs(unit.height() - 1) < 1e-6;
  const QSGTexture::Filtering filtering = ownSize ? QSGTexture::Nearest : asked_;
  if (filtering == filtering_) return;
  filtering_ = filtering;
  // Bands made later take filtering_ in showTexture, so only those already there need the change.
  for (QSGImageNode* band : bands_) band->setFiltering(filtering_);
}

QImage croppedToContent(const QImage& image) {
  // Starts inside out, so the first visible pixel sets all four edges; bottom still at -1 means
  // none was found. Pixels are read as 32-bit QRgb.
  int top = image.height(), bottom = -1, left = image.width(), right = -1;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(row[x]) == 0) continue;
      top = std::min(top, y);
      bottom = y;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  if (bottom < 0) return {};
  QImage cropped = image.copy(QRect(left, top, right - left + 1, bottom - top + 1));
  cropped.setDevicePixelRatio(image.devicePixelRatio());
  // Added to the offset the image already had, so cropping twice still gives the place in the
  // first image.
  cropped.setOffset(image.offset() + QPoint(left, top));
  return cropped;
}

void SharedPictureNode::showTexture(QSGTexture* texture, QSize pixels, const QRectF& rect) {
  const int rows = std::max(1, pixels.height());
  // Rounded up: 150 rows make (150 + 63) / 64 = 3 bands, of 64, 64 and 22 rows.
  const int count = texture == nullptr ? 0 : (rows + kBandRows - 1) / kBandRows;
  // Compared before bands are added or removed; when it holds, only a changed texture is set.
  const bool laidOut = pixels == pixels_ && rect == rect_ && bands() == count;
  while (bands() > count) {
    QSGImageNode* band = bands_.back();
    bands_.pop_back();
    removeChildNode(band);
    delete band;
  }
  const int shown = bands();
  for (int i = 0; i < count; ++i) {
    const bool madeNow = i >= shown;
    QSGImageNode* band = madeNow ? window_->createImageNode() : bands_[i];
    if (madeNow) {
      // The bands share one texture that texture_ keeps alive, so none may delete it.
      band->setOwnsTexture(false);
      band->setFiltering(filtering_);
    }
    if (band->texture() != texture) band->setTexture(texture);
    if (laidOut && !madeNow) continue;
    // Whole texture rows, each band's top where the one above ends: no row is shown twice or
    // left out, at any scale.
    const int top = i * kBandRows;
    const int height = std::min(kBandRows, rows - top);
    band->setSourceRect(QRectF(0, top, pixels.width(), height));
    const qreal y0 = rect.top() + rect.height() * top / rows;
    const qreal y1 =
        i + 1 == count ? rect.bottom() : rect.top() + rect.height() * (top + height) / rows;
    band->setRect(QRectF(rect.left(), y0, rect.width(), y1 - y0));
    // Whole before it joins the scene: the software scene graph reads it then.
    if (madeNow) {
      appendChildNode(band);
      bands_.push_back(band);
    }
  }
  pixels_ = pixels;
  rect_ = rect;
}

}  // namespace meridale
