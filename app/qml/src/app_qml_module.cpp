#include "qml_module/app_qml_module.h"

#include <QQmlEngine>
#include <QQmlExtensionPlugin>

#include "app_router.h"
#include "reminder_sheets.h"
#include "universal_image_provider.h"

// The module is a static plugin; importing it here keeps the linker from dropping it.
Q_IMPORT_QML_PLUGIN(MeridalePlugin)

namespace meridale {

void importAppQmlModule() {}

void useAppQmlModule(QQmlEngine& engine) {
  importAppQmlModule();
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  // Pictures given as `UniversalImageProvider.cached(url)`.
  if (engine.imageProvider(QLatin1String(UniversalImageProvider::kProviderId)) == nullptr)
    engine.addImageProvider(QLatin1String(UniversalImageProvider::kProviderId),
                            new UniversalImageResponseProvider);
}

ViewsRouter& viewsRouter() {
  return *AppRouter::instance();
}

const ReminderSheetViews& reminderSheetViews() {
  return QuickReminderSheetViews::instance();
}

}  // namespace meridale
