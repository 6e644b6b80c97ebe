#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariant>
#include <QVariantList>

namespace meridale {

// What the name and photo options sheets offer for an entity (its JSON map): one row per
// source with the name or picture it gives. `current` follows the store: the entity of the
// same id from the signed-in user's list, else the one given.
class EntityOptions : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;
  // [{source, label, name}]: the label in the language of `context`'s view; name "" when the
  // source gives none.
  Q_INVOKABLE QVariantList nameOptions(const QVariant& entity, QObject* context) const;
  // [{source, photoUrl}] for icon, contact (with a contact link) and custom.
  Q_INVOKABLE QVariantList photoOptions(const QVariant& entity) const;
  Q_INVOKABLE QVariant current(const QVariant& entity) const;
  // The first contact link of the entity as {name, photoUrl}, or undefined.
  Q_INVOKABLE QVariant contactLink(const QVariant& entity) const;
};

}  // namespace meridale
