#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantMap>

#include "sheets/bottom_sheet_route.h"

class QQuickItem;

namespace meridale {

// The one presenter of every bottom sheet: shows the content `builder` makes in a sheet of the
// host nearest to `context`. The returned route sends `finished(result)` when the sheet has
// closed: the value its content closed it with, or none when it was dismissed. Without a host
// nothing is shown, a warning is logged and the result is none. `contentProperties` are set on
// the content when it is made.
BottomSheetRoute* showStupidBottomSheet(QQuickItem* context, QQmlComponent* builder,
                                        const BottomSheetOptions& options = {},
                                        const QVariantMap& contentProperties = {});

// The presenter for views: Sheets.showStupidBottomSheet(item, component, {draggable: false},
// {message: "..."}), the last map set on the content when it is made.
class Sheets : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;
  Q_INVOKABLE meridale::BottomSheetRoute* showStupidBottomSheet(QQuickItem* context,
                                                                QQmlComponent* builder,
                                                                const QVariantMap& options = {},
                                                                const QVariantMap& properties = {});
  // The route of the sheet that `item` is shown in, or none.
  Q_INVOKABLE meridale::BottomSheetRoute* routeOf(QQuickItem* item) const;
};

}  // namespace meridale
