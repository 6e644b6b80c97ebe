import QtQuick
import QtQuick.Layouts
import Meridale

// The upload sheet: a title, a picture of how the upload stands (an icon, or the preview in a
// progress ring) over a message, and the cancel button until the upload has succeeded. After a
// failed follow-up a close button takes its place. Shown by CloudStorageService::uploadDialog.
Item {
    id: view
    property BottomSheetRoute sheet
    property LoadingTaskSheetState sheetState
    // The theme in effect unless a view that shows both themes says otherwise.
    property var colors: Theme.colors
    property int themeMode: TazelWellSurface.InEffect
    readonly property bool ringShown: sheetState !== null && sheetState.icon === ""

    implicitWidth: 360
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0

        Text {
            objectName: "title"
            Layout.fillWidth: true
            Layout.topMargin: 24
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            text: view.sheetState ? view.sheetState.title : ""
            color: view.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 22
            lineHeight: 28
            lineHeightMode: Text.FixedHeight
            elide: Text.ElideRight
        }

        Item {
            objectName: "picture"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 24
            implicitWidth: 104
            implicitHeight: view.ringShown ? 104 : 100

            TazelIcon {
                objectName: "stateIcon"
                anchors.centerIn: parent
                visible: !view.ringShown
                name: view.sheetState ? view.sheetState.icon : ""
                size: 100
                color: !view.sheetState ? view.colors.onSurface
                       : view.sheetState.iconTone === LoadingTaskSheetState.Error ? "#F44336"
                       : view.sheetState.iconTone === LoadingTaskSheetState.Success ? "#4CAF50"
                       : view.colors.onSurface
            }
            UploadProgressRing {
                objectName: "progressRing"
                anchors.fill: parent
                visible: view.ringShown
                picture: view.sheetState ? view.sheetState.preview : undefined
                pictureRadius: 50
                strokeWidth: 4
                color: view.colors.primary
                value: view.sheetState ? view.sheetState.progress : -1
            }
            TazelSpinner {
                objectName: "spinner"
                anchors.fill: parent
                strokeWidth: 4
                color: view.colors.primaryInk
                visible: view.ringShown && view.sheetState.progress < 0
            }
        }

        Text {
            objectName: "message"
            Layout.fillWidth: true
            Layout.topMargin: 16
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            text: view.sheetState ? view.sheetState.message : ""
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: view.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 16
        }

        TazelTextButton {
            objectName: "cancelButton"
            Layout.fillWidth: true
            Layout.topMargin: 16
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            visible: view.sheetState !== null && !view.sheetState.isTaskComplete
            themeMode: view.themeMode
            text: view.sheetState ? view.sheetState.cancelLabel : ""
            action: function() { view.sheetState.cancel() }
        }
        TazelTextButton {
            objectName: "closeButton"
            Layout.fillWidth: true
            Layout.topMargin: 16
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            visible: view.sheetState !== null && view.sheetState.canClose
            themeMode: view.themeMode
            text: view.sheetState ? view.sheetState.closeLabel : ""
            action: function() { view.sheetState.close() }
        }

        Item { Layout.preferredHeight: 16 }
    }
}
