#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

namespace meridale {

class LocalizationScope;

// What a view sees of the localisation scope above it: the locale's name and a counter that
// moves whenever the scope's locale changes. A binding that builds texts through a function
// names `Localization.revision`, so it is evaluated again in the new language at once.
class LocalizationAttached : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString localeName READ localeName NOTIFY localeChanged)
  Q_PROPERTY(int revision READ revision NOTIFY localeChanged)

 public:
  explicit LocalizationAttached(QObject* owner);

  QString localeName() const;
  int revision() const { return revision_; }

 signals:
  void localeChanged();

 private:
  void findScope();

  QObject* owner_;
  QPointer<LocalizationScope> scope_;
  int revision_ = 0;
};

class Localization : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Localization is an attached property")
  QML_ATTACHED(LocalizationAttached)

 public:
  static LocalizationAttached* qmlAttachedProperties(QObject* object) {
    return new LocalizationAttached(object);
  }
};

}  // namespace meridale
