#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>

#include "search/location_value.h"

namespace meridale {

// The closed location field: the text it shows for its location (or the text it was given),
// and its check that a location was chosen.
class LocationSelectorFieldState : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  // A location value, or anything else for none.
  Q_PROPERTY(QVariant location READ locationValue WRITE setLocationValue NOTIFY locationChanged)
  Q_PROPERTY(QString initialSearchText READ initialSearchText WRITE setInitialSearchText NOTIFY
                 initialSearchTextChanged)
  Q_PROPERTY(QString text READ text NOTIFY textChanged)
  // "Please select a location" while the text is blank, else empty.
  Q_PROPERTY(QString validationError READ validationError NOTIFY textChanged)
  // The hint of an empty field, "Select a location".
  Q_PROPERTY(QString hint READ hint CONSTANT)

 public:
  explicit LocationSelectorFieldState(QObject* parent = nullptr);

  const LocationValue& location() const { return location_; }
  QVariant locationValue() const { return QVariant::fromValue(location_); }
  void setLocationValue(const QVariant& value) {
    setLocation(value.canConvert<LocationValue>() ? value.value<LocationValue>() : LocationValue());
  }
  // Another location (by value) replaces the text; an equal one keeps it.
  void setLocation(const LocationValue& location);
  const QString& initialSearchText() const { return initialSearchText_; }
  // Taken when the field is made; a later change alone keeps the shown text.
  void setInitialSearchText(const QString& text);
  const QString& text() const { return text_; }
  QString validationError() const { return validate(text_); }
  QString hint() const;

  // The field's validator: the catalogue's "Please select a location" for a blank text.
  Q_INVOKABLE QString validate(const QString& text) const;

  void classBegin() override { building_ = true; }
  void componentComplete() override;

 signals:
  void locationChanged();
  void initialSearchTextChanged();
  void textChanged();

 private:
  void resetText();

  LocationValue location_;
  QString initialSearchText_;
  QString text_;
  bool building_ = false;
};

}  // namespace meridale
