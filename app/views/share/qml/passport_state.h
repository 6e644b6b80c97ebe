#pragma once

#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>

#include <core/model/entity.h>
#include <views/time_controls.h>

namespace meridale {

class Box;

// What a passport card shows beside its entity card: the hour its sky is fixed at and one row per
// daily event (midnight always; sunrise, high noon and sunset when the place has them), each with
// its time today and how long ago and until it happens. Read once per `refresh`.
class PassportState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariant entity READ entityJson WRITE setEntityJson NOTIFY changed)
  // The store the card reads; none shows now.
  Q_PROPERTY(meridale::TimeControlsStore* store READ store WRITE setStore NOTIFY changed)
  Q_PROPERTY(bool valid READ valid NOTIFY changed)
  Q_PROPERTY(bool hasSolarEvents READ hasSolarEvents NOTIFY changed)
  Q_PROPERTY(double shownHour READ shownHour NOTIFY changed)
  Q_PROPERTY(double sunriseHour READ sunriseHour NOTIFY changed)
  Q_PROPERTY(double noonHour READ noonHour NOTIFY changed)
  Q_PROPERTY(double sunsetHour READ sunsetHour NOTIFY changed)
  // [{label, icon, time, last, next}], midnight first.
  Q_PROPERTY(QVariantList events READ events NOTIFY changed)
  Q_PROPERTY(QString webAddress READ webAddress CONSTANT)

 public:
  explicit PassportState(QObject* parent = nullptr);

  QVariant entityJson() const { return entityJson_; }
  void setEntityJson(const QVariant& json);
  TimeControlsStore* store() const { return store_; }
  void setStore(TimeControlsStore* store);

  bool valid() const { return entity_.has_value(); }
  bool hasSolarEvents() const;
  double shownHour() const;
  double sunriseHour() const;
  double noonHour() const;
  double sunsetHour() const;
  QVariantList events() const;
  QString webAddress() const;

  // The store of the nearest provider above `item`; null when there is none.
  Q_INVOKABLE meridale::TimeControlsStore* storeAbove(QQuickItem* item) const;
  Q_INVOKABLE void refresh() { emit changed(); }

  // The box "settings" the share views (`view` among them) read their formats from.
  static Box* settingsBox(const QObject* view);

 signals:
  void changed();

 private:
  QVariant entityJson_;
  std::optional<Entity> entity_;
  QPointer<TimeControlsStore> store_;
};

}  // namespace meridale
