#include "qml_module/app_qml_module.h"

#include <QQmlEngine>
#include <QQmlExtensionPlugin>

// The module is a static plugin; importing it here keeps the linker from dropping it.
Q_IMPORT_QML_PLUGIN(MeridalePlugin)

namespace meridale {

void importAppQmlModule() {}

void useAppQmlModule(QQmlEngine& engine) {
  importAppQmlModule();
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

}  // namespace meridale
