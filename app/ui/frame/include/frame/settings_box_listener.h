#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>

namespace meridale {

// Rebuilds a view when the box "settings" changes: every key, or only `keys` when given. Views
// bind what they read to `revision`, which moves on each change that counts.
class SettingsBoxListener : public QObject, public QQmlParserStatus {
  Q_OBJECT
  QML_ELEMENT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(QStringList keys READ keys WRITE setKeys NOTIFY keysChanged)
  Q_PROPERTY(int revision READ revision NOTIFY settingsChanged)

 public:
  explicit SettingsBoxListener(QObject* parent = nullptr);

  QStringList keys() const { return keys_; }
  void setKeys(const QStringList& keys);
  int revision() const { return revision_; }

  void classBegin() override {}
  void componentComplete() override;

 signals:
  void keysChanged();
  void settingsChanged(const QString& key);

 private:
  QStringList keys_;
  int revision_ = 0;
};

}  // namespace meridale
