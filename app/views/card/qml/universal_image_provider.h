#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QQuickAsyncImageProvider>
#include <QString>

namespace meridale {

// `UniversalImageProvider.cached(url)`: an image source for views that take one (an `Image`),
// giving the remote picture through the same memory, disk and network caches as
// `UniversalImage`, at scale 1. Engines learn the "universal" image provider from
// useAppQmlModule.
class UniversalImageProvider : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  static constexpr const char* kProviderId = "universal";

  using QObject::QObject;

  // "image://universal/<the address, percent-encoded>" for a remote address; any other address
  // (a local file) as it is.
  Q_INVOKABLE static QString cached(const QString& url);
};

// The engine's image provider behind those sources.
class UniversalImageResponseProvider : public QQuickAsyncImageProvider {
 public:
  QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;
};

}  // namespace meridale
