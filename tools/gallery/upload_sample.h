#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>

#include <coroutine>
#include <vector>

namespace meridale {

// Shows the upload sheet in one of its states over a sheet host of the gallery, driven by a
// stand-in upload that never touches the network.
class UploadSample : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;
  ~UploadSample() override;

  // `phase`: "none", "running", "paused", "finishing", "followUpFailed", "succeeded",
  // "canceled" or "error".
  Q_INVOKABLE void show(QQuickItem* host, const QString& phase, bool dark);

 private:
  // Follow-ups held in the "finishing" state; they end when the gallery closes.
  std::vector<std::coroutine_handle<>> held_;
};

}  // namespace meridale
