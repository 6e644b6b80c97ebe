import QtQuick
import Meridale

// A text button whose label makes room for a spinner while `loading`; it takes no taps then and
// shows exactly its base colour.
Item {
    id: button
    property string text
    property bool loading: false
    property var action
    property var foregroundColor: undefined
    property var backgroundColor: undefined
    property real leftPadding: 12
    property real topPadding: 16
    property real rightPadding: 12
    property real bottomPadding: 16
    property alias themeMode: well.themeMode
    property alias borderColor: well.borderColor
    property alias borderWidth: well.borderWidth
    property alias radius: well.radius
    readonly property alias well: well
    readonly property var colors: well.themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : well.themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors
    readonly property color foreground: foregroundColor !== undefined ? foregroundColor
                                                                       : colors.primaryInk

    implicitWidth: slot.width + label.implicitWidth + leftPadding + rightPadding
    implicitHeight: Math.max(label.implicitHeight, 16) + topPadding + bottomPadding

    TazelWell {
        id: well
        anchors.fill: parent
        action: button.loading ? null : button.action
        color: button.backgroundColor
        shape: TazelWellSurface.Rectangle
        radius: 16

        Row {
            id: content
            anchors.centerIn: parent

            TazelSwitchSlot {
                id: slot
                shown: button.loading
                shownWidth: 16 + 8
                height: 16
                anchors.verticalCenter: parent.verticalCenter
                TazelSpinner {
                    objectName: "loading"
                    color: button.foreground
                }
            }
            Text {
                id: label
                text: button.text
                color: button.foreground
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                width: Math.max(0, Math.min(implicitWidth, button.width - button.leftPadding
                                            - button.rightPadding - slot.width))
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
