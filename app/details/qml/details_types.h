#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantMap>

#include "details/coordinate_dialog_state.h"
#include "details/details_page_state.h"

namespace meridale {

struct DetailsPageStateForeign {
  Q_GADGET
  QML_FOREIGN(meridale::DetailsPageState)
  QML_NAMED_ELEMENT(DetailsPageState)
};

struct CoordinateDialogStateForeign {
  Q_GADGET
  QML_FOREIGN(meridale::CoordinateDialogState)
  QML_NAMED_ELEMENT(CoordinateDialogState)
};

// The reference-zone row's helpers for the views.
class DetailsFactsObject : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(DetailsFacts)
  QML_SINGLETON
  Q_PROPERTY(QStringList referenceTimezones READ referenceTimezones CONSTANT)

 public:
  using QObject::QObject;
  QStringList referenceTimezones() const;
  Q_INVOKABLE QString referenceName(const QString& stored) const;
  Q_INVOKABLE QString referenceDisplayName(const QString& name) const;
  Q_INVOKABLE QString zoneDisplayText(const QString& name) const;
  Q_INVOKABLE bool matchReferenceTimezone(const QVariant& zoneName, const QString& query) const;
  // {text, sign}: the entity's zone's offset from the reference zone now, as the time-difference
  // text, and -1, 0 or 1 for its colour.
  Q_INVOKABLE QVariantMap offsetFromReference(const QVariant& entity, const QString& stored) const;
};

}  // namespace meridale
