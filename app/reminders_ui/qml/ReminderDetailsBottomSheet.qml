import QtQuick
import Meridale

// What a tapped reminder was for: its title and note, then its time at the place and in the
// user's own zone, the lead time and the delivery; Dismiss closes it.
Item {
    id: view
    property BottomSheetRoute sheet
    property string reminderTitle: ""
    property string note: ""
    // [{label, value, highlight}]
    property var rows: []
    property string headerTitle: ""
    property string dismissLabel: ""
    property int themeMode: TazelWellSurface.InEffect
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors
    function faded(color, alpha) { return Qt.rgba(color.r, color.g, color.b, alpha) }
    function close() { if (sheet) sheet.close() }

    implicitWidth: 420
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: parent.width

        Item {
            width: parent.width
            height: 56
            Row {
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                TazelIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "notifications_active"
                    size: 24
                    color: view.colors.primaryInk
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: view.headerTitle
                    color: view.colors.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 18
                    font.weight: Font.DemiBold
                }
            }
            SecondaryButton {
                objectName: "closeButton"
                x: parent.width - width - 8
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                icon: "close"
                themeMode: view.themeMode
                action: view.close
            }
        }

        Column {
            x: 20
            width: parent.width - 40
            Text {
                objectName: "title"
                width: parent.width
                text: view.reminderTitle
                wrapMode: Text.Wrap
                color: view.colors.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 20
                font.weight: Font.DemiBold
                lineHeight: 1.2
            }
            Item { width: 1; height: 6; visible: view.note !== "" }
            Text {
                objectName: "note"
                width: parent.width
                visible: view.note !== ""
                text: view.note
                wrapMode: Text.Wrap
                color: view.faded(view.colors.onSurface, 0.8)
                font.family: Theme.fontFamily
                font.pixelSize: 14
                lineHeight: 1.3
            }
            Item { width: 1; height: 16 }
            Rectangle {
                width: parent.width
                height: rowsColumn.implicitHeight + 28
                radius: 16
                color: view.faded(view.colors.surfaceContainerHigh, 0.5)
                Column {
                    id: rowsColumn
                    x: 16
                    y: 14
                    width: parent.width - 32
                    spacing: 8
                    Repeater {
                        model: view.rows
                        Item {
                            required property var modelData
                            width: rowsColumn.width
                            height: Math.max(label.implicitHeight, value.implicitHeight)
                            Text {
                                id: label
                                text: modelData.label
                                color: view.faded(view.colors.onSurface, 0.6)
                                font.family: Theme.fontFamily
                                font.pixelSize: 13
                            }
                            Text {
                                id: value
                                x: label.implicitWidth + 12
                                width: parent.width - x
                                horizontalAlignment: Text.AlignRight
                                wrapMode: Text.Wrap
                                text: modelData.value
                                color: modelData.highlight ? view.colors.primaryInk : view.colors.onSurface
                                font.family: Theme.fontFamily
                                font.pixelSize: 14
                                font.weight: Font.Medium
                            }
                        }
                    }
                }
            }
            Item { width: 1; height: 20 }
            PrimaryButton {
                objectName: "dismissButton"
                width: parent.width
                fillWidth: true
                themeMode: view.themeMode
                text: view.dismissLabel
                action: view.close
            }
            Item { width: 1; height: 16 }
        }
    }
}
