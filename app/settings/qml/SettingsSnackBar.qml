import QtQuick
import Meridale

// A short message at the bottom of a settings page, for 4 s.
Rectangle {
    id: bar
    property int themeMode: TazelWellSurface.InEffect
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors
    property alias text: label.text

    function show(message) {
        label.text = message
        visible = true
        hide.restart()
    }

    visible: false
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    anchors.bottomMargin: 16
    width: Math.min(560, (parent ? parent.width : 360) - 32)
    height: label.implicitHeight + 28
    radius: 8
    color: colors.inverseSurface

    Text {
        id: label
        x: 16
        width: parent.width - 32
        anchors.verticalCenter: parent.verticalCenter
        color: bar.colors.inverseOnSurface
        font.family: Theme.fontFamily
        font.pixelSize: 14
        wrapMode: Text.Wrap
    }
    Timer { id: hide; interval: 4000; onTriggered: bar.visible = false }
}
