import QtQuick

// A strip across the top of the window: pressing and moving on it moves the window; a simple
// click does nothing. Presses still reach the views beneath it, so controls under the strip
// keep working.
Item {
  id: handle

  // The window's operations (AppWindow); the drag is handed to the window manager through it.
  property QtObject appWindow

  DragHandler {
    id: drag
    target: null
    onActiveChanged: {
      if (!active || !handle.appWindow)
        return
      handle.appWindow.startDragging()
    }
  }
}
