#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QQuickItem>

#include <memory>

#include "views/time_controls.h"

namespace meridale {

struct TimeControlsStoreForeign {
  Q_GADGET
  QML_FOREIGN(meridale::TimeControlsStore)
  QML_NAMED_ELEMENT(TimeControlsStore)
  QML_UNCREATABLE("Stores come from a provider")
};

// A store of its own for everything below it (EffectiveTimeControls): views in the subtree find
// it as their nearest store.
class EffectiveTimeControlsProviderItem : public QQuickItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(EffectiveTimeControlsProvider)
  Q_PROPERTY(meridale::TimeControlsStore* store READ store CONSTANT)

 public:
  explicit EffectiveTimeControlsProviderItem(QQuickItem* parent = nullptr);
  ~EffectiveTimeControlsProviderItem() override;
  TimeControlsStore* store() { return &controls_->store(); }

 private:
  std::unique_ptr<EffectiveTimeControls> controls_;
};

// `TimeControlsStores.nearest(item)`: the store a view reads, or null.
class TimeControlsStoresObject : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(TimeControlsStores)
  QML_SINGLETON

 public:
  using QObject::QObject;
  Q_INVOKABLE meridale::TimeControlsStore* nearest(QObject* item) const;
};

}  // namespace meridale
