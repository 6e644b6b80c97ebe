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
  static QCache<QString, QImage> cache(16 * 1024 * 1024);
  return cache;
}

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

QString cacheKey(const QString& source, int width) {
  return source + u'@' + QString::number(width);
}

}  // namespace

UniversalImageItem::UniversalImageItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
}

UniversalImageItem::~UniversalImageItem() {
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

QImage UniversalImageItem::decode(const QByteArray& bytes) const {
  QBuffer buffer;
  buffer.setData(bytes);
  QImageReader reader(&buffer);
  if (cacheWidth_ > 0) {
    const QSize size = reader.size();
    if (size.isValid() && size.width() > 0) {
      reader.setScaledSize(
          QSize(cacheWidth_, std::max(1, size.height() * cacheWidth_ / size.width())));
    }
  }
  return reader.read();
}

void UniversalImageItem::load() {
  if (reply_) reply_->abort();
  if (source_.isEmpty()) {
    finish({}, {});
    return;
  }
  if (const QImage* cached = memoryCache().object(cacheKey(source_, cacheWidth_))) {
    finish(*cached, {});
    return;
  }
  status_ = Loading;
  emit statusChanged();
  if (!isRemoteImage(source_)) {
    QFile file(QStringLiteral(":/") + source_);
    QImage image = file.open(QIODevice::ReadOnly) ? decode(file.readAll()) : QImage();
    finish(image,
           image.isNull() ? QStringLiteral("Cannot read the asset %1").arg(source_) : QString());
    return;
  }
  QNetworkRequest request{QUrl(source_)};
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
  QNetworkReply* reply = network().get(request);
  reply_ = reply;
  const QString wanted = source_;
  connect(reply, &QNetworkReply::finished, this, [this, reply, wanted] {
    reply->deleteLater();
    if (reply->error() == QNetworkReply::OperationCanceledError || wanted != source_) return;
    if (reply->error() != QNetworkReply::NoError) {
      finish({}, reply->errorString());
      return;
    }
    QImage image = decode(reply->readAll());
    finish(image, image.isNull() ? QStringLiteral("Not a picture: %1").arg(wanted) : QString());
  });
}

void UniversalImageItem::finish(QImage image, const QString& error) {
  image_ = std::move(image);
  error_ = error;
  if (!image_.isNull()) {
    memoryCache().insert(cacheKey(source_, cacheWidth_), new QImage(image_),
                         static_cast<qsizetype>(image_.sizeInBytes()));
  }
  status_ = source_.isEmpty() ? Null : !image_.isNull() ? Ready : Error;
  emit statusChanged();
  update();
}

void UniversalImageItem::paint(QPainter* painter) {
  if (image_.isNull() || width() <= 0 || height() <= 0) return;
  const QRectF box(0, 0, width(), height());
  // Cover: scale to fill, centre, crop the rest.
  const double scale = std::max(box.width() / image_.width(), box.height() / image_.height());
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
