import QtQuick
import Meridale

// The about page's card: the makers and the authors with their links, the ways to contact us,
// the version and the rights notice, then the legal links.
TazelSettingsTile {
    id: tile
    padding: 0
    readonly property var texts: InfoContext.texts
    readonly property color faint: colors.onSurfaceVariant !== undefined ? colors.onSurfaceVariant
                                                                          : colors.onSurface
    // The ways to contact us, two by two.
    readonly property var contacts: [
        {name: "email", label: texts.settingsAboutEmailAction || "", icon: "mail_outline", picture: ""},
        {name: "discord", label: "Discord", icon: "", picture: "qrc:/meridale/info/discord_white.svg"},
        {name: "bluesky", label: "Bluesky", icon: "", picture: "qrc:/meridale/info/bluesky.svg"},
        {name: "x", label: "Twitter / X", icon: "", picture: "qrc:/meridale/info/x_logo.svg"}]

    Component.onCompleted: InfoContext.requestPackageInfo()

    // Spaced letters would tear apart a script that joins its letters.
    readonly property bool spaced: !Localization.joinedScript

    component Heading: Text {
        width: parent ? parent.width - 32 : 0
        horizontalAlignment: Text.AlignLeft
        color: tile.colors.onSurface
        font.family: Theme.fontFamily
        font.pixelSize: 11
        font.weight: Font.Light
        font.letterSpacing: tile.spaced ? 1 : 0
    }
    // A picture and a name that open the same link.
    component PersonRow: Item {
        id: person
        property string picture
        property string name
        property string link
        width: parent ? parent.width : 0
        height: 32
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: InfoContext.openLink(person.link)
        }
        Row {
            anchors.left: parent.left
            spacing: 8
            height: parent.height
            ContactCard {
                objectName: "card_" + person.link
                themeMode: tile.themeMode
                picture: person.picture
                name: person.name
                link: person.link
            }
            Text {
                objectName: "name_" + person.link
                anchors.verticalCenter: parent.verticalCenter
                text: person.name
                color: tile.colors.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
        }
    }

    Column {
        width: parent.width
        padding: 16
        Heading { text: tile.texts.settingsAboutDevelopedByHeading || "" }
        Item { width: 1; height: 12 }
        PersonRow {
            width: parent.width - 32
            picture: "qrc:/meridale/info/corvanel.svg"
            name: InfoContext.makersName
            link: "makers"
        }
        Item { width: 1; height: 24 }
        Heading { text: tile.texts.settingsAboutAuthorsHeading || "" }
        Item { width: 1; height: 12 }
        Column {
            width: parent.width - 32
            spacing: 12
            Repeater {
                model: InfoContext.authors
                delegate: PersonRow {
                    required property var modelData
                    width: parent.width
                    picture: modelData.picture !== "" ? modelData.picture : "qrc:/meridale/info/author.svg"
                    name: modelData.name
                    link: modelData.link
                }
            }
        }
        Item { width: 1; height: 24 }
        Heading { text: tile.texts.settingsAboutContactHeading || "" }
        Item { width: 1; height: 12 }
        Grid {
            id: contactGrid
            objectName: "contactButtons"
            width: parent.width - 32
            columns: 2
            spacing: 8
            Repeater {
                model: tile.contacts
                delegate: SecondaryButton {
                    required property var modelData
                    objectName: "contact_" + modelData.name
                    width: (contactGrid.width - 8) / 2
                    fillWidth: true
                    themeMode: tile.themeMode
                    text: modelData.label
                    icon: modelData.icon
                    iconSource: modelData.picture
                    iconSourceSize: 18
                    iconSourceColor: tile.faint
                    action: () => InfoContext.openLink(modelData.name)
                }
            }
        }
        Item { width: 1; height: 24 }
        Heading { text: tile.texts.settingsAboutAppInfoHeading || "" }
        Item { width: 1; height: 12 }
        Row {
            anchors { left: parent.left; leftMargin: 16 }
            spacing: 8
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: tile.texts.settingsAboutVersionLabel || ""
                color: tile.colors.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
            Rectangle {
                objectName: "versionChip"
                anchors.verticalCenter: parent.verticalCenter
                width: versionText.implicitWidth + 12
                height: versionText.implicitHeight + 4
                radius: 4
                color: tile.colors.tertiaryContainer
                Text {
                    id: versionText
                    objectName: "versionText"
                    anchors.centerIn: parent
                    text: InfoContext.versionText
                    color: tile.colors.onTertiaryContainer
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    font.letterSpacing: tile.spaced ? 2 : 0
                }
            }
        }
        Item { width: 1; height: 6 }
        Text {
            width: parent.width - 32
            horizontalAlignment: Text.AlignLeft
            text: tile.texts.settingsAboutCopyright || ""
            color: tile.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
    }

    Rectangle { width: parent.width; height: 1; color: tile.colors.outlineVariant }

    component LegalLink: TazelWell {
        id: legal
        property string label
        property string trailingIcon: ""
        width: parent ? parent.width : 0
        height: 48
        shape: TazelWellSurface.Rectangle
        radius: 0
        color: "transparent"
        themeMode: tile.themeMode
        Accessible.name: label
        Text {
            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            text: legal.label
            color: tile.colors.primaryInk
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: Font.Medium
        }
        TazelIcon {
            visible: legal.trailingIcon !== ""
            anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
            name: legal.trailingIcon
            size: 18
            color: tile.colors.primaryInk
        }
    }

    LegalLink {
        objectName: "privacyLink"
        label: tile.texts.paymentsPrivacyPolicy || ""
        trailingIcon: "open_in_new"
        action: () => InfoContext.openLink("privacy")
    }
    Rectangle { width: parent.width; height: 1; color: tile.colors.outlineVariant }
    LegalLink {
        objectName: "termsLink"
        label: tile.texts.settingsAboutTermsAction || ""
        trailingIcon: "open_in_new"
        action: () => InfoContext.openLink("terms")
    }
    Rectangle { width: parent.width; height: 1; color: tile.colors.outlineVariant }
    LegalLink {
        objectName: "licensesLink"
        label: tile.texts.settingsAboutViewLicensesAction || ""
        action: () => AppRouter.pushTitleNamed("/licenses", () => tile.texts.settingsAboutTitle || "")
    }
}
