#include "host/scene_graph_choice.h"

#include <QDir>
#include <QQuickWindow>
#include <QThreadPool>
#include <QWindow>

namespace meridale {

namespace {

constexpr char kUpdateIdleTime[] = "QT_QPA_UPDATE_IDLE_TIME";
bool updateIdleTimeSetHere = false;

}  // namespace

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

void settleRasterPainting() {
  // Qt's raster fills, conversions and scaling split large jobs over the global pool, a worker
  // per core; two keep them off the other cores and leave one free while the other runs a
  // long job of ours (an update's signature check).
  QThreadPool::globalInstance()->setMaxThreadCount(2);
  // And they stay: a pooled thread left without work ends after 30 s, waking to do so, and the
  // next minute's repaint of home would start a new one.
  QThreadPool::globalInstance()->setExpiryTimeout(-1);
}

bool settleUpdateRequests() {
  if (qEnvironmentVariableIsSet(kUpdateIdleTime)) return false;
  qputenv(kUpdateIdleTime, "0");
  updateIdleTimeSetHere = true;
  return true;
}

void keepUpdateRequestsSettled(QWindow& window) {
  if (!updateIdleTimeSetHere) return;
  // A hidden window's request draws nothing.
  window.requestUpdate();
  qunsetenv(kUpdateIdleTime);
  updateIdleTimeSetHere = false;
}

}  // namespace meridale
