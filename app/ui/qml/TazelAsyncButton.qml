import QtQuick
import Meridale

// A text button that runs its operation itself: a spinner while it runs, then a check mark or an
// error mark for two seconds, then its resting look. `operation` returns a promise of a bool
// (false: failed); a thrown error also fails and reaches the unhandled-async-error hook. Inert
// (exactly its base colour, arrow cursor) while not idle. (Not `action`: that is the well's own
// tap callback, which this button sets itself.)
TazelWell {
    id: button
    property string text
    property alias operation: runner.action
    property var foregroundColor: undefined
    property var backgroundColor: undefined
    readonly property alias runner: runner
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors
    readonly property color foreground: foregroundColor !== undefined ? foregroundColor : colors.primaryInk
    readonly property int state_: runner.state

    TazelAsyncButtonState { id: runner }

    action: runner.state === TazelAsyncButtonState.Idle && runner.hasOperation ? function() { runner.trigger() } : null
    color: backgroundColor
    shape: TazelWellSurface.Rectangle
    radius: 16
    implicitWidth: 4 + 8 + slot.width + label.implicitWidth + 8 + 4
    implicitHeight: Math.max(label.implicitHeight, 16) + 24

    Row {
        anchors.centerIn: parent

        TazelSwitchSlot {
            id: slot
            shown: runner.state !== TazelAsyncButtonState.Idle
            shownWidth: 16 + 8
            height: 16
            anchors.verticalCenter: parent.verticalCenter
            Item {
                width: 16
                height: 16
                TazelSpinner {
                    objectName: "loading"
                    visible: runner.state === TazelAsyncButtonState.Loading
                    color: button.foreground
                }
                TazelIcon {
                    objectName: "success"
                    visible: runner.state === TazelAsyncButtonState.Success
                    name: "check"
                    size: 16
                    color: button.foreground
                }
                TazelIcon {
                    objectName: "error"
                    visible: runner.state === TazelAsyncButtonState.Error
                    name: "error"
                    size: 16
                    color: button.foreground
                }
            }
        }
        Text {
            id: label
            text: button.text
            color: button.foreground
            font.family: Theme.fontFamily
            font.pixelSize: 14
            elide: Text.ElideRight
            width: Math.max(0, Math.min(implicitWidth, button.width - 24 - slot.width))
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
