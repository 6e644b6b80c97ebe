#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariant>

namespace meridale {

// The details pages of the gallery: a place in Paris with coordinates and two tags' worth of
// facts, and the user's own entity in Berlin.
class DetailsSample : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QVariant placeArgs READ placeArgs CONSTANT)
  Q_PROPERTY(QVariant meArgs READ meArgs CONSTANT)
  Q_PROPERTY(QVariant place READ place CONSTANT)
  Q_PROPERTY(QVariant me READ me CONSTANT)

 public:
  using QObject::QObject;
  QVariant placeArgs() const;
  QVariant meArgs() const;
  QVariant place() const;
  QVariant me() const;
};

}  // namespace meridale
