import QtQuick
import Meridale

// The window's own caption buttons, 32 high: minimise, maximise (inert, the window is not
// maximisable) or restore while maximised, close.
Row {
    id: row
    property int themeMode: TazelWellSurface.InEffect
    // Null, or a function of a button giving its own theme mode (by what lies behind it).
    property var themeModeOf: null
    property bool animated: true
    readonly property bool dark: darkIn(themeMode)
    function darkIn(mode) {
        return mode === TazelWellSurface.Dark || (mode === TazelWellSurface.InEffect && Theme.dark)
    }
    readonly property alias state: windowState
    height: 32

    WindowButtonsState { id: windowState }

    WindowButton {
        id: minimizeButton
        objectName: "minimizeButton"
        kind: WindowButtonIcon.Minimize
        name: Localization.names.minimize || ""
        dark: row.themeModeOf ? row.darkIn(row.themeModeOf(minimizeButton)) : row.dark
        animated: row.animated
        pressAction: () => windowState.minimize()
    }
    WindowButton {
        id: maximizeButton
        objectName: windowState.maximized ? "restoreButton" : "maximizeButton"
        kind: windowState.maximized ? WindowButtonIcon.Restore : WindowButtonIcon.Maximize
        name: (windowState.maximized ? Localization.names.restore : Localization.names.maximize) || ""
        dark: row.themeModeOf ? row.darkIn(row.themeModeOf(maximizeButton)) : row.dark
        animated: row.animated
        interactive: windowState.maximized
        pressAction: () => windowState.toggleMaximize()
    }
    WindowButton {
        id: closeButton
        objectName: "closeButton"
        kind: WindowButtonIcon.Close
        name: Localization.names.close || ""
        dark: row.themeModeOf ? row.darkIn(row.themeModeOf(closeButton)) : row.dark
        animated: row.animated
        pressAction: () => windowState.close()
    }
}
