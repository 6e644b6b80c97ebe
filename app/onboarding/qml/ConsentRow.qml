import QtQuick
import Meridale

// The registration form's consent to promotional media: the whole row toggles it.
Item {
    id: row
    property bool checked: false
    property var toggle: null
    objectName: "consentRow"
    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(box.height, label.implicitHeight) + 8

    // A small check box of our own (the controls' style draws its mark from an image).
    Rectangle {
        id: box
        objectName: "consentBox"
        x: row.LayoutMirroring.enabled ? parent.width - width + 2 : -2
        anchors.verticalCenter: parent.verticalCenter
        width: 16
        height: 16
        radius: 2
        color: row.checked ? Theme.colors.primary : "transparent"
        border.width: row.checked ? 0 : 2
        border.color: Theme.colors.onSurfaceVariant
        TazelIcon {
            anchors.centerIn: parent
            visible: row.checked
            name: "check"
            size: 14
            color: Theme.colors.onPrimary
        }
    }
    Text {
        id: label
        anchors {
            left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter
            leftMargin: box.width + 8 - 2
        }
        text: OnboardingContext.texts.authPromotionalMediaConsent || ""
        color: Theme.colors.onSurface
        font.family: Theme.fontFamily
        font.pixelSize: 12
        font.weight: Font.Medium
        wrapMode: Text.Wrap
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: if (row.toggle) row.toggle()
    }
    KeyTarget {
        role: Accessible.CheckBox
        checkable: true
        checked: row.checked
        name: label.text
        action: row.toggle
        radius: 4
    }
}
