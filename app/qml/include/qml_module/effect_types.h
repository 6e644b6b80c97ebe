#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariant>

#include "tazel_effects/animated_effect.h"
#include "tazel_effects/effect_widget.h"

namespace meridale {

// The effect items of tazel_effects, as QML types of the application's module.
struct EffectWidgetForeign {
  Q_GADGET
  QML_FOREIGN(meridale::EffectWidget)
  QML_NAMED_ELEMENT(EffectWidget)
};

struct AnimatedEffectForeign {
  Q_GADGET
  QML_FOREIGN(meridale::AnimatedEffect)
  QML_NAMED_ELEMENT(AnimatedEffect)
};

struct ResetAllAnimationsEffectForeign {
  Q_GADGET
  QML_FOREIGN(meridale::ResetAllAnimationsEffect)
  QML_NAMED_ELEMENT(ResetAllAnimationsEffect)
};

// Effect values for an EffectWidget's `end` and `start`:
//   EffectWidget { start: Effects.opacity(0); end: Effects.opacity(1); Card {} }
class Effects : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;

  Q_INVOKABLE QVariant opacity(double opacity) const;
  // In pixels, or in the child's own widths and heights when fractional.
  Q_INVOKABLE QVariant translate(double x, double y, bool fractional = false) const;
  Q_INVOKABLE QVariant scale(double scale) const;
  Q_INVOKABLE QVariant rotation(double radians) const;
  // Alignment x and y from -1 (left, top) to 1 (right, bottom).
  Q_INVOKABLE QVariant align(double x, double y, double heightFactor) const;
  Q_INVOKABLE QVariant clip() const;
};

}  // namespace meridale
