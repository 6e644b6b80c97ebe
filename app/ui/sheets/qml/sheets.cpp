/*
 * Connects callers to the nearest sheet host, from C++ through the free function and from QML
 * through the singleton, which converts its option map and then takes the same path.
 */
#include "sheets/sheets.h"

#include <QQuickItem>
#include <QtDebug>

#include "sheets/bottom_sheet_host.h"

namespace meridale {

BottomSheetRoute* showStupidBottomSheet(QQuickItem* context, QQmlComponent* builder,
                                        const BottomSheetOptions& options,
                                        const QVariantMap& contentProperties) {
  BottomSheetHost* host = BottomSheetHost::nearest(context);
  if (host == nullptr) {
    qWarning("Bottom sheet not shown: no sheet host above the calling view");
    return nullptr;
  }
  return host->push(builder, options, contentProperties);
}

BottomSheetRoute* Sheets::showStupidBottomSheet(QQuickItem* context, QQmlComponent* builder,
                                                const QVariantMap& options,
                                                const QVariantMap& properties) {
  // The qualified name is needed, since the member of the same name hides the free function here.
  return meridale::showStupidBottomSheet(context, builder, BottomSheetOptions::fromMap(options),
                                         properties);
}

// Starts at the item itself and climbs. An item with no `route` property yields null and is passed
// over, until the frame that push() gave its route is reached.
BottomSheetRoute* Sheets::routeOf(QQuickItem* item) const {
  for (; item != nullptr; item = item->parentItem()) {
    if (auto* route = item->property("route").value<BottomSheetRoute*>()) return route;
  }
  return nullptr;
}

}  // namespace meridale
