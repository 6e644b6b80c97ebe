#pragma once

class QWindow;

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

// Has Qt hand a window its update request at the next turn of the event loop instead of 5 ms
// later (QT_QPA_UPDATE_IDLE_TIME; a value the user set holds): a page that moves on a timer of
// its own (the welcome page's sun) then wakes once a step, not twice. Before the application
// object; true when it set the value.
bool settleUpdateRequests();

// Once the program's first native window exists: has Qt read that value (it does so at the first
// update request and keeps it) and takes it out of the environment again, so that programs
// started from here (a browser, the reminders' background part) run with their own defaults.
void keepUpdateRequestsSettled(QWindow& window);

}  // namespace meridale
