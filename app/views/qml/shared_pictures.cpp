#include "shared_pictures.h"

#include <QQuickWindow>
#include <QSGTexture>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

namespace meridale {

void paintInOnePiece(const std::function<void()>& paint) {
  QThreadPool* pool = QThreadPool::globalInstance();
  if (pool->contains(QThread::currentThread())) {
    paint();
    return;
  }
  QSemaphore done;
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
  if (textures.size() > 256) {
    textures.removeIf([](auto it) { return it.value().expired(); });
  }
  auto made = std::make_shared<Texture>();
  made->texture.reset(window->createTextureFromImage(image));
  textures.insert(key, made);
  return made;
}

SharedPictureNode::SharedPictureNode(QQuickWindow* window) : image_(window->createImageNode()) {
  image_->setOwnsTexture(false);
  image_->setFiltering(QSGTexture::Linear);
  appendChildNode(image_);
}

}  // namespace meridale
