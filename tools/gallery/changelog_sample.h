#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariant>

namespace meridale {

class ViewScope;

// The gallery's release notes: three versions in a store of their own, the newest also in the
// what's-new sheet.
void installChangelogSample(ViewScope& views);

class ChangelogSample : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QVariant detailArgs READ detailArgs CONSTANT)
  Q_PROPERTY(QVariant editArgs READ editArgs CONSTANT)
  Q_PROPERTY(QString body READ body CONSTANT)
  Q_PROPERTY(double date READ date CONSTANT)

 public:
  using QObject::QObject;
  QVariant detailArgs() const;
  QVariant editArgs() const;
  QString body() const;
  double date() const;
};

}  // namespace meridale
