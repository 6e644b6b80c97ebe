#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantMap>

namespace meridale {

// The hints' arithmetic for their QML views (SliderDragHint, ClockTapHint).
class SliderHintsObject : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(SliderHints)
  QML_SINGLETON

 public:
  using QObject::QObject;

  // {visible, x, opacity} of the drag hand at `value` (0 to 1 of a cycle).
  Q_INVOKABLE QVariantMap dragHand(double value, double width, double sweepMs, double fadeMs,
                                   double pauseMs, double edgeInset, double handSize) const;
  Q_INVOKABLE double clockScale(double value) const;
};

}  // namespace meridale
