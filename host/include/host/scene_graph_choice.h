#pragma once

namespace meridale {

// Which scene graph the window renders with.
enum class SceneGraph {
  platformDefault,  // Qt's choice: OpenGL here, Direct3D on Windows
  software,         // Qt Quick's own raster renderer
};

// The scene graph to use. `overridden`: the user chose one (QT_QUICK_BACKEND or
// QSG_RHI_BACKEND), which holds. `gpuDevice`: the machine has a GPU render device.
// `softwareGlForced`: OpenGL is told to rasterise on the CPU (LIBGL_ALWAYS_SOFTWARE). Without a
// GPU, OpenGL is Mesa's CPU rasteriser (llvmpipe), which only adds work: loading it costs more
// than the whole first frame of the software graph.
SceneGraph chooseSceneGraph(bool overridden, bool gpuDevice, bool softwareGlForced);

// Whether a GPU render device (/dev/dri/renderD*) is there. Asking OpenGL for its renderer's
// name would load the very driver the choice is meant to avoid.
bool hasGpuRenderDevice();

// Sets the scene graph for windows made from now on (after the application object, before the
// first window). Returns the choice.
SceneGraph applySceneGraphChoice();

// Settles how the CPU paints (painted items' images, and every frame on the software scene
// graph), before the application object exists: a window of a few hundred thousand pixels is
// painted on at most two workers, not split over one per core (their waking costs more than
// the work and keeps every core awake while a page animates).
void settleRasterPainting();

}  // namespace meridale
