#pragma once

#include <QObject>
#include <QQmlEngine>

#include "updates/appcast_updater.h"
#include "updates/update_service.h"

namespace meridale {

// The update service and the Linux update facility as QML types, for the views that show
// their flags and the staged update. The start-up makes them; views never do.
struct UpdateServiceForeign {
  Q_GADGET
  QML_FOREIGN(meridale::UpdateService)
  QML_NAMED_ELEMENT(UpdateService)
  QML_UNCREATABLE("The start-up makes the update service")
};

struct AppcastUpdaterForeign {
  Q_GADGET
  QML_FOREIGN(meridale::AppcastUpdater)
  QML_NAMED_ELEMENT(AppcastUpdater)
  QML_UNCREATABLE("The start-up makes the update facility")
};

}  // namespace meridale
