import QtQuick
import Meridale

// What a page shows while it loads: an hourglass over a time-themed quip.
Item {
    id: screen
    property bool wrapInScaffold: false
    property int themeMode: TazelWellSurface.InEffect
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors

    Item {
        id: content
        anchors.fill: parent
        Column {
            anchors.centerIn: parent
            spacing: 24
            TazelIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "hourglass_bottom_rounded"
                size: 48
                color: Qt.rgba(screen.colors.primary.r, screen.colors.primary.g, screen.colors.primary.b, 0.7)
            }
            Text {
                objectName: "quip"
                anchors.horizontalCenter: parent.horizontalCenter
                text: LoadingQuips.pick()
                color: Qt.rgba(screen.colors.onSurface.r, screen.colors.onSurface.g, screen.colors.onSurface.b, 0.7)
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: Font.Medium
            }
        }
    }

    Loader {
        anchors.fill: parent
        active: screen.wrapInScaffold
        sourceComponent: Component { CustomScaffold { themeMode: screen.themeMode } }
        onLoaded: item.body = content
    }
}
