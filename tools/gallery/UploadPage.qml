import QtQuick
import Meridale
import Gallery

// The upload sheet in each of its states over a page, for one of the two themes.
Rectangle {
    id: page
    property bool dark: false
    readonly property var colors: dark ? Theme.darkColors : Theme.lightColors
    readonly property var phases: ["none", "running", "paused", "finishing", "followUpFailed",
                                   "succeeded", "canceled", "error"]

    width: grid.width
    height: grid.height
    color: colors.surface

    Grid {
        id: grid
        columns: 4
        Repeater {
            model: page.phases
            Rectangle {
                width: 320
                height: 520
                color: page.colors.surfaceContainer
                border.color: page.colors.outlineVariant
                Text {
                    x: 16
                    y: 16
                    text: modelData
                    color: page.colors.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                }
                BottomSheetHost {
                    id: host
                    anchors.fill: parent
                    toolbarHeight: 28
                    themeMode: page.dark ? BottomSheetHost.Dark : BottomSheetHost.Light
                    Component.onCompleted: UploadSample.show(host, modelData, page.dark)
                }
            }
        }
    }
}
