#include "host/scene_graph_choice.h"

#include <QDir>
#include <QQuickWindow>

namespace meridale {

SceneGraph chooseSceneGraph(bool overridden, bool gpuDevice, bool softwareGlForced) {
  if (overridden) return SceneGraph::platformDefault;
  if (!gpuDevice || softwareGlForced) return SceneGraph::software;
  return SceneGraph::platformDefault;
}

bool hasGpuRenderDevice() {
  return !QDir(QStringLiteral("/dev/dri"))
              .entryList({QStringLiteral("renderD*")}, QDir::System | QDir::Files)
              .isEmpty();
}

SceneGraph applySceneGraphChoice() {
  const bool overridden = !qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") ||
                          !qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND");
  const bool forced = qEnvironmentVariableIntValue("LIBGL_ALWAYS_SOFTWARE") != 0;
  const SceneGraph choice = chooseSceneGraph(overridden, hasGpuRenderDevice(), forced);
  if (choice == SceneGraph::software) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  }
  return choice;
}

}  // namespace meridale
