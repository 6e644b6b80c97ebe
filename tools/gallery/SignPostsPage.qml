import QtQuick
import Meridale

// A tutorial sign over a page in the theme in effect: the page dimmed around the add button,
// the button ringed, the sign's pop-over under it (it opens a second after the page).
Rectangle {
    id: page
    readonly property var colors: Theme.colors
    function noop() {}

    width: 360
    height: 460
    color: Theme.scaffoldBackground
    clip: true

    SignPostOverlay {
        anchors.fill: parent
        Column {
            x: 16
            y: 16
            spacing: 8
            Row {
                spacing: 8
                Text {
                    width: 220
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Tutorial signs"
                    color: page.colors.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 18
                    font.weight: Font.DemiBold
                }
                TutorialSignPost {
                    signId: "add_new"
                    stadium: true
                    bobbing: true
                    title: "Add a person or place"
                    description: "Start by adding a new location by tapping this button."
                    PrimaryButton { text: "Add"; icon: "add"; action: page.noop }
                }
            }
            Repeater {
                model: ["Lisbon", "Nairobi", "Osaka", "Santiago", "Reykjavík"]
                Rectangle {
                    required property string modelData
                    width: 328
                    height: 56
                    radius: 12
                    color: page.colors.surfaceContainerHigh
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        x: 12
                        text: parent.modelData
                        color: page.colors.onSurface
                        font.family: Theme.fontFamily
                        font.pixelSize: 15
                    }
                }
            }
        }
    }

    OverlayLayer {
        anchors.fill: parent
    }
}
