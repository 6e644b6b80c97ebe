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
        name: Localization.names.minimize || ""
        dark: row.dark
        animated: row.animated
        pressAction: () => windowState.minimize()
    }
    WindowButton {
        objectName: windowState.maximized ? "restoreButton" : "maximizeButton"
        kind: windowState.maximized ? WindowButtonIcon.Restore : WindowButtonIcon.Maximize
        name: (windowState.maximized ? Localization.names.restore : Localization.names.maximize) || ""
        dark: row.dark
        animated: row.animated
        interactive: windowState.maximized
        pressAction: () => windowState.toggleMaximize()
    }
    WindowButton {
        objectName: "closeButton"
        kind: WindowButtonIcon.Close
        name: Localization.names.close || ""
        dark: row.dark
        animated: row.animated
        pressAction: () => windowState.close()
    }
}
