#pragma once

class QDialog;

namespace meridale {

// Opens one of the program's dialogs (a file dialog, say) without a loop of its own, modal for
// the whole program and kept in front of the window that has the focus. That window stays active
// as the dialog's owner while the dialog has the focus, so a tray window does not take the
// dialog for the user leaving it and hide itself.
void openOverFocusedWindow(QDialog& dialog);

}  // namespace meridale
