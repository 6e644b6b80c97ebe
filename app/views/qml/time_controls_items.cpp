#include "time_controls_items.h"

namespace meridale {

EffectiveTimeControlsProviderItem::EffectiveTimeControlsProviderItem(QQuickItem* parent)
    : QQuickItem(parent),
      controls_(std::make_unique<EffectiveTimeControls>(
          EffectiveTimeControls::defaultUserLocation(), this)) {
  controls_->store();
}

EffectiveTimeControlsProviderItem::~EffectiveTimeControlsProviderItem() {
  controls_->dispose();
}

TimeControlsStore* TimeControlsStoresObject::nearest(QObject* item) const {
  return nearestTimeControlsStore(item);
}

}  // namespace meridale
