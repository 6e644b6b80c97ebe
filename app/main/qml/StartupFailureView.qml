import QtQuick
import QtQuick.Layouts
import Meridale

// Shown instead of the application when its start failed: the error in full, scrolling when it
// is longer than the window. Fixed English texts and colours, whatever the theme.
Rectangle {
    id: failureView
    property string error

    color: "#101014"

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 0

        Item { Layout.fillHeight: true; Layout.maximumHeight: Math.max(0, (failureView.height - 48 - content.implicitHeight) / 2) }

        ColumnLayout {
            id: content
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            TazelIcon {
                name: "error_outline"
                size: 48
                color: "#FF6B6B"
            }
            Item { implicitHeight: 16 }
            Text {
                Layout.fillWidth: true
                text: "Meridale couldn't start"
                color: "white"
                font.pixelSize: 22
                font.weight: Font.Bold
                wrapMode: Text.Wrap
            }
            Item { implicitHeight: 8 }
            Text {
                Layout.fillWidth: true
                text: "Initialization failed before the app could load. The error is below and in the logs."
                color: Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }
            Item { implicitHeight: 20 }
            Flickable {
                objectName: "failureScroll"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                contentWidth: width
                contentHeight: errorText.implicitHeight
                boundsBehavior: Flickable.StopAtBounds

                Text {
                    id: errorText
                    width: parent.width
                    text: failureView.error
                    color: "#FFB4B4"
                    font.pixelSize: 13
                    lineHeight: 1.4
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
