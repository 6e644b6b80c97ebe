#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>

namespace meridale {

// Points a result tile's live clock (the cards' ClockWidget) at the result's place: the zone of
// a time zone, a place, a country or a group, or the fixed offset of an offset result.
class SearchClockZone : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // A LocationResult.
  Q_PROPERTY(QObject* result READ result WRITE setResult NOTIFY changed FINAL)
  // The ClockWidget's clockState.
  Q_PROPERTY(QObject* clock READ clock WRITE setClock NOTIFY changed FINAL)

 public:
  using QObject::QObject;

  QObject* result() const { return result_; }
  void setResult(QObject* result);
  QObject* clock() const { return clock_; }
  void setClock(QObject* clock);

 signals:
  void changed();

 private:
  void apply();

  QPointer<QObject> result_;
  QPointer<QObject> clock_;
};

}  // namespace meridale
