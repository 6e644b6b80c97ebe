/*
 * Serves remote pictures to QML image elements through UniversalImageItem::fetch(), so that they
 * share its caches. cached() encodes an address into an image source; requestImageResponse()
 * decodes it, queues the fetch to the application object's thread and returns a response straight
 * away. Response and fetch share a Handoff, whose mutex guards the result and the pointer back to
 * the response.
 */
#include "universal_image_provider.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QUrl>

#include <memory>

#include "card/avatar_look.h"
#include "universal_image_item.h"

namespace meridale {
namespace {

// What a response and the UI thread's fetch share: the fetch may end after the pixmap reader
// dropped the response.
struct Handoff {
  QMutex mutex;
  QQuickImageResponse* response = nullptr;
  QImage image;
  QString error;
};

class UniversalImageResponse : public QQuickImageResponse {
 public:
  explicit UniversalImageResponse(std::shared_ptr<Handoff> handoff) : handoff_(std::move(handoff)) {
    // Needs no lock: the handoff isn't known to another thread until the fetch is queued.
    handoff_->response = this;
  }
  ~UniversalImageResponse() override {
    // The lock makes destruction wait for a callback that is just using the pointer; a later
    // callback finds null.
    QMutexLocker lock(&handoff_->mutex);
    handoff_->response = nullptr;
  }
  QQuickTextureFactory* textureFactory() const override {
    QMutexLocker lock(&handoff_->mutex);
    return QQuickTextureFactory::textureFactoryForImage(handoff_->image);
  }
  QString errorString() const override {
    QMutexLocker lock(&handoff_->mutex);
    return handoff_->error;
  }

 private:
  std::shared_ptr<Handoff> handoff_;
};

}  // namespace

QString UniversalImageProvider::cached(const QString& url) {
  if (!isRemoteImage(url)) return url;
  return QStringLiteral("image://%1/%2")
      .arg(QLatin1String(kProviderId), QString::fromLatin1(QUrl::toPercentEncoding(url)));
}

QQuickImageResponse* UniversalImageResponseProvider::requestImageResponse(
    const QString& id, const QSize& requestedSize) {
  auto handoff = std::make_shared<Handoff>();
  auto* response = new UniversalImageResponse(handoff);
  const QString url = QUrl::fromPercentEncoding(id.toLatin1());
  const int width = requestedSize.width() > 0 ? requestedSize.width() : 0;
  // The caches and the network belong to the UI thread; the reader may ask from its own.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [handoff, url, width] {
        UniversalImageItem::fetch(
            url, width, QCoreApplication::instance(), [handoff](QImage image, QString error) {
              // Held to the end, so the response can't go away between the null test and the
              // posting of its signal. The signal is queued because a direct one could lead a
              // receiver into textureFactory(), which takes this same mutex.
              QMutexLocker lock(&handoff->mutex);
              // An empty error string means success to the reader, so a null picture must carry
              // some text.
              if (image.isNull() && error.isEmpty()) error = QStringLiteral("No picture");
              handoff->image = std::move(image);
              handoff->error = std::move(error);
              if (handoff->response != nullptr)
                QMetaObject::invokeMethod(handoff->response, &QQuickImageResponse::finished,
                                          Qt::QueuedConnection);
            });
      },
      Qt::QueuedConnection);
  return response;
}

}  // namespace meridale
