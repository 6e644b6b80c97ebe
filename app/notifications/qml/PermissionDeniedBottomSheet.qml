import QtQuick
import QtQuick.Layouts
import Meridale

// Why a feature needs a permission the system refused, with one way forward: try again, or open
// the system settings. The button closes the sheet with "action"; its owner runs the action.
Item {
    id: view
    property BottomSheetRoute sheet
    property string title: "Permission Required"
    property string message
    property string buttonLabel
    // A Material icon name and its colour.
    property string icon: "warning_amber"
    // The theme in effect unless a view that shows both themes says otherwise.
    property var colors: Theme.colors
    property int themeMode: TazelButtonFace.InEffect
    property color iconColor: colors.primaryInk

    implicitHeight: column.implicitHeight
    implicitWidth: 360

    // A tap anywhere on the sheet takes the keyboard focus away from any field.
    TapHandler { onTapped: view.forceActiveFocus() }

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0

        RowLayout {
            objectName: "header"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.topMargin: 8
            Layout.rightMargin: 8
            Layout.bottomMargin: 8
            spacing: 8

            TazelIcon {
                objectName: "icon"
                name: view.icon
                color: view.iconColor
            }
            Text {
                Layout.fillWidth: true
                text: view.title
                color: view.colors.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: Font.Medium
                elide: Text.ElideRight
            }
            SecondaryButton {
                objectName: "closeButton"
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                themeMode: view.themeMode
                icon: "close"
                action: function() { if (view.sheet) view.sheet.close() }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: 20
            spacing: 20

            Text {
                objectName: "message"
                Layout.fillWidth: true
                text: view.message
                wrapMode: Text.Wrap
                color: view.colors.onSurface
                opacity: 0.7
                font.family: Theme.fontFamily
                font.pixelSize: 16
            }
            PrimaryButton {
                objectName: "actionButton"
                Layout.fillWidth: true
                fillWidth: true
                themeMode: view.themeMode
                hapticFeedback: true
                text: view.buttonLabel
                action: function() { if (view.sheet) view.sheet.close("action") }
            }
        }

        Item { Layout.preferredHeight: 16 }
    }
}
