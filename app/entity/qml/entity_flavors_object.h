#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QVariantList>

namespace meridale {

// The entity icon table and colour palette for the selectors and avatars: the icons' keys and
// glyph names, the colours with their lightened tops, in table order.
class EntityFlavors : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  // [{key, icon}]
  Q_PROPERTY(QVariantList icons READ icons CONSTANT)
  // [{key, color, top}]
  Q_PROPERTY(QVariantList colors READ colors CONSTANT)

 public:
  using QObject::QObject;
  QVariantList icons() const;
  QVariantList colors() const;
  // The palette colour of a key, or undefined.
  Q_INVOKABLE QVariant colorOf(const QString& key) const;
  Q_INVOKABLE QColor lightened(const QColor& color) const;
  // Whether a picture address is remote (starts with "http"; case matters).
  Q_INVOKABLE bool isRemoteImage(const QString& address) const;
};

}  // namespace meridale
