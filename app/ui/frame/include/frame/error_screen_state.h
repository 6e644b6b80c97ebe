#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "frame/error_variants.h"

namespace meridale {

// The error view's title and message: their variant numbers are drawn once, when the view is
// made, and the texts follow the user's language (the message in the user's numerals).
class ErrorScreenState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int titleIndex READ titleIndex CONSTANT)
  Q_PROPERTY(int messageIndex READ messageIndex CONSTANT)
  Q_PROPERTY(QString title READ title NOTIFY textsChanged)
  Q_PROPERTY(QString message READ message NOTIFY textsChanged)

 public:
  explicit ErrorScreenState(QObject* parent = nullptr);

  int titleIndex() const { return variant_.titleIndex; }
  int messageIndex() const { return variant_.messageIndex; }
  QString title() const;
  QString message() const;

 signals:
  void textsChanged();

 private:
  ErrorVariant variant_;
};

// One of the loading view's quips, drawn anew each time it is asked for.
class LoadingQuips : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;
  Q_INVOKABLE QString pick() const;
};

}  // namespace meridale
