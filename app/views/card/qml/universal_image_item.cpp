/*
 * Loads pictures from the network or the application's resources and paints them scaled to cover
 * the item. A new source or cache width runs load(), which calls fetch(); that answers from memory
 * or the resources before it returns, or later from a network reply. finish() then sets picture,
 * error and status together. The memory cache and the network manager are process-wide and have no
 * lock, so these calls belong on the UI thread.
 */
#include "universal_image_item.h"

#include <QBuffer>
#include <QCache>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>

#include "card/avatar_look.h"

namespace meridale {

namespace {

// Decoded pictures by address and width: about 16 MB of pixels.
QCache<QString, QImage>& memoryCache() {
  // The limit is in bytes because fetch() gives each picture's size in bytes as its cost.
  static QCache<QString, QImage> cache(16 * 1024 * 1024);
  return cache;
}

// A guarded pointer: once the given manager is destroyed, network() falls back to the default one.
QPointer<QNetworkAccessManager>& givenNetwork() {
  static QPointer<QNetworkAccessManager> network;
  return network;
}

QNetworkAccessManager& network() {
  if (givenNetwork()) return *givenNetwork();
  static QNetworkAccessManager* shared = [] {
    auto* manager = new QNetworkAccessManager;
    auto* disk = new QNetworkDiskCache(manager);
    disk->setCacheDirectory(QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                                .filePath(QStringLiteral("images")));
    manager->setCache(disk);
    return manager;
  }();
  return *shared;
}

// The width is part of the key, since one address decoded at two widths gives two different
// pictures.
QString cacheKey(const QString& source, int width) {
  return source + u'@' + QString::number(width);
}

}  // namespace

UniversalImageItem::UniversalImageItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
}

UniversalImageItem::~UniversalImageItem() {
  // abort() emits finished at once, while the handler from fetch() is still connected: it
  // schedules the reply's deletion and returns without calling back into this item.
  if (reply_) reply_->abort();
}

void UniversalImageItem::setNetworkAccessManager(QNetworkAccessManager* manager) {
  givenNetwork() = manager;
}

void UniversalImageItem::clearMemoryCache() {
  memoryCache().clear();
}

void UniversalImageItem::setSource(const QString& value) {
  if (source_ == value) return;
  source_ = value;
  emit sourceChanged();
  load();
}

void UniversalImageItem::setCacheWidth(int value) {
  if (cacheWidth_ == value) return;
  cacheWidth_ = value;
  emit sourceChanged();
  load();
}

void UniversalImageItem::setCircle(bool value) {
  if (circle_ == value) return;
  circle_ = value;
  emit sourceChanged();
  update();
}

namespace {

QImage decode(const QByteArray& bytes, int cacheWidth) {
  QBuffer buffer;
  buffer.setData(bytes);
  QImageReader reader(&buffer);
  // The size is set before reading so that the decoder scales: a 400x300 picture at a cache width
  // of 100 becomes 100x75. The height stays at least 1 for very flat pictures, and one whose size
  // can't be told beforehand is read at its own size.
  if (cacheWidth > 0) {
    const QSize size = reader.size();
    if (size.isValid() && size.width() > 0) {
      reader.setScaledSize(
          QSize(cacheWidth, std::max(1, size.height() * cacheWidth / size.width())));
    }
  }
  return reader.read();
}

}  // namespace

// `done` may run inside this call, before the caller has the return value: a memory hit or an
// asset is answered at once and returns null. A cancelled reply, or a context destroyed first,
// means `done` isn't called.
QNetworkReply* UniversalImageItem::fetch(const QString& source, int cacheWidth, QObject* context,
                                         std::function<void(QImage, QString)> done) {
  const QString key = cacheKey(source, cacheWidth);
  const auto keep = [key, done](QImage image, const QString& error) {
    // Failures aren't kept, so a later call tries again. The cache owns the copy and may delete it
    // at once if it costs more than the whole limit; `image` shares the pixels and stays valid for
    // `done`.
    if (!image.isNull() && !memoryCache().contains(key))
      memoryCache().insert(key, new QImage(image), static_cast<qsizetype>(image.sizeInBytes()));
    done(std::move(image), error);
  };
  if (const QImage* cached = memoryCache().object(key)) {
    done(*cached, {});
    return nullptr;
  }
  if (!isRemoteImage(source)) {
    QFile file(QStringLiteral(":/") + source);
    QImage image = file.open(QIODevice::ReadOnly) ? decode(file.readAll(), cacheWidth) : QImage();
    keep(image,
         image.isNull() ? QStringLiteral("Cannot read the asset %1").arg(source) : QString());
    return nullptr;
  }
  QNetworkRequest request{QUrl(source)};
  // PreferCache takes the disk copy even when it is stale, and asks the network only when there is
  // none.
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
  QNetworkReply* reply = network().get(request);
  QObject::connect(reply, &QNetworkReply::finished, context, [reply, source, cacheWidth, keep] {
    reply->deleteLater();
    if (reply->error() == QNetworkReply::OperationCanceledError) return;
    if (reply->error() != QNetworkReply::NoError) {
      keep({}, reply->errorString());
      return;
    }
    QImage image = decode(reply->readAll(), cacheWidth);
    keep(image, image.isNull() ? QStringLiteral("Not a picture: %1").arg(source) : QString());
  });
  return reply;
}

void UniversalImageItem::load() {
  if (reply_) reply_->abort();
  if (source_.isEmpty()) {
    finish({}, {});
    return;
  }
  // A picture already in memory goes straight to its final status, without a passing Loading that
  // would make views flicker.
  if (!memoryCache().contains(cacheKey(source_, cacheWidth_))) {
    status_ = Loading;
    emit statusChanged();
  }
  const QString wanted = source_;
  reply_ = fetch(source_, cacheWidth_, this, [this, wanted](QImage image, QString error) {
    // Drops an answer for an address that is no longer the item's source.
    if (wanted == source_) finish(std::move(image), error);
  });
}

void UniversalImageItem::finish(QImage image, const QString& error) {
  image_ = std::move(image);
  error_ = error;
  // The source is tested first, so that an empty one reads as Null and not as a failed load.
  status_ = source_.isEmpty() ? Null : !image_.isNull() ? Ready : Error;
  emit statusChanged();
  update();
}

void UniversalImageItem::paint(QPainter* painter) {
  if (image_.isNull() || width() <= 0 || height() <= 0) return;
  const QRectF box(0, 0, width(), height());
  // Cover: scale to fill, centre, crop the rest.
  const double scale = std::max(box.width() / image_.width(), box.height() / image_.height());
  // A 200x100 picture in a 100x100 box has a scale of max(0.5, 1) = 1 and is drawn from x = -50 to
  // 150, so 50 is cropped at each side.
  const QSizeF drawn(image_.width() * scale, image_.height() * scale);
  const QRectF target(box.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
  painter->setRenderHint(QPainter::Antialiasing);
  if (circle_) {
    QPainterPath clip;
    clip.addEllipse(box);
    painter->setClipPath(clip);
  }
  painter->drawImage(target, image_);
}

}  // namespace meridale
