#pragma once

#include <QMetaType>
#include <QString>

#include <core/location/location_model.h>

namespace meridale {

// A location handed between views: none or one LocationModel. Compares by the model's value.
class LocationValue {
  Q_GADGET
  Q_PROPERTY(bool valid READ valid)
  Q_PROPERTY(QString type READ type)
  Q_PROPERTY(QString name READ name)
  // The text the location shows in a search field.
  Q_PROPERTY(QString searchText READ searchText)

 public:
  LocationValue() = default;
  LocationValue(LocationModelPtr model)
      : model_(std::move(model)) {}  // NOLINT: implicit on purpose

  const LocationModelPtr& model() const { return model_; }
  bool valid() const { return model_ != nullptr; }
  QString type() const;
  QString name() const;
  QString searchText() const;

  friend bool operator==(const LocationValue& a, const LocationValue& b) {
    if (!a.model_ || !b.model_) return a.model_ == b.model_;
    return *a.model_ == *b.model_;
  }

 private:
  LocationModelPtr model_;
};

}  // namespace meridale

Q_DECLARE_METATYPE(meridale::LocationValue)
