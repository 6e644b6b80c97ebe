#pragma once

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace meridale {

// A picture from the network (an address starting with "http") or from the application's
// assets (any other text, read from ":/<path>"), drawn to cover the item (cropped, aspect kept)
// with low filter quality and optionally clipped to a circle. Pictures are decoded at
// `cacheWidth` pixels wide and kept in a memory cache; network answers also go through a disk
// cache, so a picture seen once loads without the network.
class UniversalImageItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(UniversalImageSurface)
  Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
  Q_PROPERTY(int cacheWidth READ cacheWidth WRITE setCacheWidth NOTIFY sourceChanged)
  Q_PROPERTY(bool circle READ circle WRITE setCircle NOTIFY sourceChanged)
  Q_PROPERTY(Status status READ status NOTIFY statusChanged)
  Q_PROPERTY(QString errorString READ errorString NOTIFY statusChanged)

 public:
  enum Status { Null, Loading, Ready, Error };
  Q_ENUM(Status)

  explicit UniversalImageItem(QQuickItem* parent = nullptr);
  ~UniversalImageItem() override;

  // The network the remote kind uses (tests give a local one); the process's by default.
  static void setNetworkAccessManager(QNetworkAccessManager* manager);
  static void clearMemoryCache();
  // Reads the picture at `source` through the same memory, disk and network caches, decoded at
  // `cacheWidth` (0: its own width), and hands it to `done` on `context`'s thread (a null image
  // with the error on failure). The reply, when the network is asked; none otherwise.
  static QNetworkReply* fetch(const QString& source, int cacheWidth, QObject* context,
                              std::function<void(QImage, QString)> done);

  QString source() const { return source_; }
  void setSource(const QString& value);
  int cacheWidth() const { return cacheWidth_; }
  void setCacheWidth(int value);
  bool circle() const { return circle_; }
  void setCircle(bool value);
  Status status() const { return status_; }
  QString errorString() const { return error_; }
  const QImage& image() const { return image_; }

  void paint(QPainter* painter) override;

 signals:
  void sourceChanged();
  void statusChanged();

 private:
  void load();
  void finish(QImage image, const QString& error);

  QString source_;
  int cacheWidth_ = 0;
  bool circle_ = false;
  Status status_ = Null;
  QString error_;
  QImage image_;
  QPointer<QNetworkReply> reply_;
};

}  // namespace meridale
