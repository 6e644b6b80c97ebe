#pragma once

#include <QString>
#include <optional>

namespace meridale {

// Which scene graph the window renders with.
enum class SceneGraph {
  platformDefault,  // Qt's choice: OpenGL here, Direct3D on Windows
  software,         // Qt Quick's own raster renderer
};

// Whether an OpenGL renderer name is a CPU rasteriser (Mesa's llvmpipe, softpipe, swrast).
bool isSoftwareRasterizer(const QString& glRenderer);

// The scene graph to use. `overridden`: the user chose one (QT_QUICK_BACKEND or
// QSG_RHI_BACKEND), which holds. `glRenderer`: the OpenGL renderer's name, none when there is no
// usable OpenGL. Without a GPU, the OpenGL path only adds work (the first frame takes about
// twice as long through llvmpipe), so a CPU rasteriser or no OpenGL picks the software graph.
SceneGraph chooseSceneGraph(bool overridden, const std::optional<QString>& glRenderer);

// The renderer name of a throw-away OpenGL context; none when no context can be made current.
std::optional<QString> probeOpenGlRenderer();

// Sets the scene graph for windows made from now on (after the application object, before the
// first window). Returns the choice.
SceneGraph applySceneGraphChoice();

}  // namespace meridale
