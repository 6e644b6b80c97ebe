import QtQuick
import Meridale

// After a contact was linked: which of its picture and name become the entity's defaults. Both
// start marked. "Set as defaults" closes with {setName, setPhoto} (enabled while one is marked),
// "Continue" with both false, the close button with none.
Item {
    id: content
    property BottomSheetRoute sheet
    // {name, photoUrl}
    property var contactLink: ({name: "", photoUrl: ""})
    property var texts: ({})
    property var colors: Theme.colors
    // The look of its buttons; the theme in effect unless a page shows it in another.
    property int themeMode: TazelWellSurface.InEffect
    property bool setPhoto: true
    property bool setName: true
    readonly property bool hasPhoto: !!contactLink.photoUrl

    function answer(value) { if (sheet) sheet.close(value) }

    implicitWidth: 360
    implicitHeight: column.implicitHeight + 48

    Column {
        id: column
        x: 24; y: 24
        width: parent.width - 48
        spacing: 16
        SheetHeader {
            width: parent.width
            icon: "check_circle"
            iconColor: "#4CAF50"
            title: content.texts.servicesUiContactImported || ""
            colors: content.colors
            onCloseRequested: content.answer(undefined)
        }
        Text {
            width: parent.width
            text: content.texts.shellContactDefaultsDescription || ""
            color: content.colors.onSurfaceVariant
            font.family: Theme.fontFamily
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
        Row {
            width: parent.width
            spacing: 16
            Column {
                visible: content.hasPhoto
                spacing: 6
                Text { text: content.texts.servicesUiAvatar || ""; color: content.colors.onSurfaceVariant; font.family: Theme.fontFamily; font.pixelSize: 12 }
                SelectionCard {
                    objectName: "photoOption"
                    width: 64; height: 64
                    radius: 32
                    selected: content.setPhoto
                    colors: content.colors
                    onTapped: content.setPhoto = !content.setPhoto
                    UniversalImage { objectName: "picture"; anchors.fill: parent; anchors.margins: 4; circle: true; source: content.contactLink.photoUrl || "" }
                }
            }
            Column {
                width: parent.width - (content.hasPhoto ? 80 : 0)
                spacing: 6
                Text { text: content.texts.homeSortName || ""; color: content.colors.onSurfaceVariant; font.family: Theme.fontFamily; font.pixelSize: 12 }
                SelectionCard {
                    objectName: "nameOption"
                    width: parent.width; height: 64
                    selected: content.setName
                    colors: content.colors
                    onTapped: content.setName = !content.setName
                    Text { anchors.centerIn: parent; text: content.contactLink.name || ""; color: content.colors.onSurface; font.family: Theme.fontFamily; font.pixelSize: 18 }
                }
            }
        }
        Row {
            width: parent.width
            spacing: 8
            SecondaryButton {
                objectName: "continueButton"
                width: (parent.width - 8) / 2
                fillWidth: true
                themeMode: content.themeMode
                text: content.texts.servicesUiContinue || ""
                action: function() { content.answer({setName: false, setPhoto: false}) }
            }
            PrimaryButton {
                objectName: "setDefaultsButton"
                width: (parent.width - 8) / 2
                fillWidth: true
                themeMode: content.themeMode
                text: content.texts.servicesUiSetAsDefaults || ""
                action: content.setName || content.setPhoto
                        ? function() { content.answer({setName: content.setName, setPhoto: content.setPhoto}) } : null
            }
        }
    }
}
