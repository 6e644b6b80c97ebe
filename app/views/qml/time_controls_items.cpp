/*
 * Gives a QML subtree a time controls store of its own and lets QML look up the store nearest to
 * an object. The provider's destructor body disposes the controls before its unique_ptr deletes
 * them.
 */
#include "time_controls_items.h"

#include <state/view_scope.h>
#include <views/time_view_services.h>

namespace meridale {

EffectiveTimeControlsProviderItem::EffectiveTimeControlsProviderItem(QQuickItem* parent)
    : QQuickItem(parent),
      controls_(std::make_unique<EffectiveTimeControls>(
          viewServices<TimeViewServices>("EffectiveTimeControlsProvider").userLocation, this)) {
  controls_->store();
}

EffectiveTimeControlsProviderItem::~EffectiveTimeControlsProviderItem() {
  controls_->dispose();
}

TimeControlsStore* TimeControlsStoresObject::nearest(QObject* item) const {
  return nearestTimeControlsStore(item);
}

}  // namespace meridale
