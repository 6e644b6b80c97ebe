#include "host/scene_graph_choice.h"

#include <QLoggingCategory>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>

namespace meridale {

namespace {
Q_LOGGING_CATEGORY(sceneGraphLog, "meridale.host.scenegraph", QtWarningMsg)
}  // namespace

bool isSoftwareRasterizer(const QString& glRenderer) {
  const QString name = glRenderer.toLower();
  for (const char* rasterizer : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
    if (name.contains(QLatin1String(rasterizer))) return true;
  }
  return false;
}

SceneGraph chooseSceneGraph(bool overridden, const std::optional<QString>& glRenderer) {
  if (overridden) return SceneGraph::platformDefault;
  if (!glRenderer || isSoftwareRasterizer(*glRenderer)) return SceneGraph::software;
  return SceneGraph::platformDefault;
}

std::optional<QString> probeOpenGlRenderer() {
  QOpenGLContext context;
  if (!context.create()) return std::nullopt;
  QOffscreenSurface surface;
  surface.setFormat(context.format());
  surface.create();
  if (!surface.isValid() || !context.makeCurrent(&surface)) return std::nullopt;
  const auto* name = context.functions()->glGetString(GL_RENDERER);
  std::optional<QString> renderer;
  if (name != nullptr) renderer = QString::fromLatin1(reinterpret_cast<const char*>(name));
  context.doneCurrent();
  return renderer;
}

SceneGraph applySceneGraphChoice() {
  const bool overridden = !qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") ||
                          !qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND");
  // Nothing to probe when the user decided.
  const std::optional<QString> renderer =
      overridden ? std::optional<QString>() : probeOpenGlRenderer();
  const SceneGraph choice = chooseSceneGraph(overridden, renderer);
  if (choice == SceneGraph::software) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  }
  qCInfo(sceneGraphLog).noquote() << "OpenGL renderer:" << renderer.value_or("none")
                                  << (choice == SceneGraph::software ? "-> software"
                                                                     : "-> default");
  return choice;
}

}  // namespace meridale
