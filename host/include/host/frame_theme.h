#pragma once

class QWindow;

namespace meridale {

// Asks the window manager for the dark or the light look of the window's frame (the
// _GTK_THEME_VARIANT hint on X11). Elsewhere it does nothing.
void applyFrameTheme(QWindow& window, bool dark);

}  // namespace meridale
