/*
 * Ties the dialog to the focused window before opening it.
 */
#include "utils/dialog_over_window.h"

#include <QDialog>
#include <QGuiApplication>
#include <QWindow>

namespace meridale {

void openOverFocusedWindow(QDialog& dialog) {
  dialog.setWindowModality(Qt::ApplicationModal);
  if (QWindow* over = QGuiApplication::focusWindow()) {
    // Creates the native window now; until then windowHandle() may be null.
    dialog.winId();
    if (QWindow* own = dialog.windowHandle(); own != nullptr && own != over)
      own->setTransientParent(over);
  }
  dialog.open();
}

}  // namespace meridale
