import QtQuick
import Meridale

// The demo page over its sky in each step: drag your slider (the own card nudged, the hand
// sweeping), drag the place's slider, open your clock (the hand pulsing on it), and done with
// "Next" enabled.
Rectangle {
    id: page
    property bool dark: false
    readonly property var colors: dark ? Theme.darkColors : Theme.lightColors
    readonly property int mode: dark ? TazelWellSurface.Dark : TazelWellSurface.Light

    width: row.width
    height: row.height
    color: colors.surface

    component Frame: Rectangle {
        id: frame
        // How many steps are already done.
        property int done: 0
        width: 360; height: 720; clip: true
        SkyShellBackground {
            followRouter: false
            routePath: "/demo"
            routeUri: "/demo"
            animated: false
            DemoPage {
                anchors.fill: parent
                themeMode: page.mode
                Component.onCompleted: {
                    if (frame.done > 0) pageState.mineSlid()
                    if (frame.done > 1) pageState.citySlid()
                    if (frame.done > 2) pageState.selfClockPickerDismissed()
                }
            }
        }
    }

    Row {
        id: row
        spacing: 2
        Frame { done: 0 }
        Frame { done: 1 }
        Frame { done: 2 }
        Frame { done: 3 }
    }
}
