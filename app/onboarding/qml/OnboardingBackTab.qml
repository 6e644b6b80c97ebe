import QtQuick
import Meridale

// "Go Back" at the top of the start edge: square against the edge, rounded 16 on its end side.
// The page's back control: Escape and Alt+Left on the page run its action (NavigatorKeyboard).
Item {
    id: tab
    property var action: null
    readonly property bool goesBack: true
    readonly property color tint: Theme.colors.surface
    objectName: "goBackTab"
    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 32
    width: implicitWidth
    height: implicitHeight

    // The start corners run past the clip, so only the end side shows rounded.
    Item {
        anchors.fill: parent
        clip: true
        Rectangle {
            anchors { fill: parent; leftMargin: -16 }
            radius: 16
            color: Qt.rgba(tab.tint.r, tab.tint.g, tab.tint.b, 0.1)
        }
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        TazelIcon { name: LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"; size: 16; color: tab.tint; anchors.verticalCenter: parent.verticalCenter }
        Text {
            text: OnboardingContext.texts.onboardingGoBackActionTitleCase || ""
            color: tab.tint
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: Font.Medium
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: if (tab.action) tab.action()
    }
    KeyTarget {
        name: OnboardingContext.texts.onboardingGoBackActionTitleCase || ""
        action: tab.action
    }
}
