#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPropertyNotifier>

namespace meridale {

// Developer mode for views: whether it is on, following the process-wide flag, and the switch.
class DevModeObject : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(DevMode)
  QML_SINGLETON
  Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)

 public:
  explicit DevModeObject(QObject* parent = nullptr);

  bool enabled() const;
  Q_INVOKABLE void toggle();

 signals:
  void enabledChanged();

 private:
  QPropertyNotifier notifier_;
};

}  // namespace meridale
