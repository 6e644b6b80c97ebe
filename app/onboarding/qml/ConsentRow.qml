import QtQuick
import QtQuick.Controls
import Meridale

// The registration form's consent to promotional media: the whole row toggles it.
Item {
    id: row
    property bool checked: false
    property var toggle: null
    objectName: "consentRow"
    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(box.implicitHeight, label.implicitHeight) + 8
    Accessible.ignored: true

    CheckBox {
        id: box
        x: row.LayoutMirroring.enabled ? parent.width - width + 2 : -2
        anchors.verticalCenter: parent.verticalCenter
        padding: 0
        checked: row.checked
        enabled: false
        focusPolicy: Qt.NoFocus
        scale: 0.85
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
}
