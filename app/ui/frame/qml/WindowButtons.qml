import QtQuick
import Meridale

// The window's own caption buttons, 32 high: minimise, maximise (inert, the window is not
// maximisable) or restore while maximised, close.
Row {
    id: row
    property int themeMode: TazelWellSurface.InEffect
    property bool animated: true
    readonly property bool dark: themeMode === TazelWellSurface.Dark
                                 || (themeMode === TazelWellSurface.InEffect && Theme.dark)
    readonly property alias state: windowState
    height: 32

    WindowButtonsState { id: windowState }

    WindowButton {
        objectName: "minimizeButton"
        kind: WindowButtonIcon.Minimize
        dark: row.dark
        animated: row.animated
        pressAction: () => windowState.minimize()
    }
    WindowButton {
        objectName: windowState.maximized ? "restoreButton" : "maximizeButton"
        kind: windowState.maximized ? WindowButtonIcon.Restore : WindowButtonIcon.Maximize
        dark: row.dark
        animated: row.animated
        interactive: windowState.maximized
        pressAction: () => windowState.toggleMaximize()
    }
    WindowButton {
        objectName: "closeButton"
        kind: WindowButtonIcon.Close
        dark: row.dark
        animated: row.animated
        pressAction: () => windowState.close()
    }
}
