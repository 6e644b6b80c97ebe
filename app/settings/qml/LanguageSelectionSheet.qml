import QtQuick
import QtQuick.Controls.Basic
import Meridale

// The searchable list of languages: the system's first, then every language sorted by name, then
// a closing block with a way to ask for another. Picking one stores it and closes the sheet.
Item {
    id: sheetContent
    property BottomSheetRoute sheet
    property int themeMode: TazelWellSurface.InEffect
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors
    readonly property var texts: SettingsContext.texts
    // Rebuilt when the query or the language changes.
    readonly property var filtered: SettingsContext.texts, SettingsContext.languageRows(search.text)
    readonly property var entries: {
        const list = []
        if (filtered.systemShown) list.push({kind: "system", row: filtered.system})
        for (const row of filtered.rows) list.push({kind: "language", row: row})
        if (filtered.rows.length > 0) list.push({kind: "closing"})
        return list
    }

    function select(code) {
        if (SettingsContext.selectLanguage(code) && sheet) sheet.close()
    }

    implicitWidth: 360
    // As tall as the host allows; the sheet opens at 70 % of it.
    implicitHeight: 100000
    readonly property bool scrollsItself: true

    Item {
        id: header
        x: 20
        y: 16
        width: parent.width - 40
        height: 40
        TazelIcon {
            id: headerIcon
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            name: "language"
            size: 22
            color: sheetContent.colors.primaryInk
        }
        Text {
            anchors.left: headerIcon.right
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: sheetContent.texts.settingsLanguageTitle || ""
            color: sheetContent.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }
        SecondaryButton {
            objectName: "closeButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            themeMode: sheetContent.themeMode
            icon: "close"
            action: () => { if (sheetContent.sheet) sheetContent.sheet.close() }
        }
    }

    TextField {
        id: search
        objectName: "searchField"
        // The search is what the sheet asks first: letters typed as it opens go into it.
        focus: true
        x: 20
        y: header.y + header.height + 12
        width: parent.width - 40
        height: 40
        placeholderText: sheetContent.texts.settingsLanguageSearchHint || ""
        font.family: Theme.fontFamily
        font.pixelSize: 14
        color: sheetContent.colors.onSurface
        placeholderTextColor: Qt.rgba(sheetContent.colors.onSurface.r, sheetContent.colors.onSurface.g,
                                      sheetContent.colors.onSurface.b, 0.5)
        leftPadding: search.LayoutMirroring.enabled ? 12 : 36
        rightPadding: search.LayoutMirroring.enabled ? 36 : 12
        EnterKey.type: Qt.EnterKeySearch
        background: Rectangle {
            radius: 10
            color: sheetContent.colors.surfaceContainerHigh
        }
        TazelIcon {
            x: search.LayoutMirroring.enabled ? search.width - 28 : 10
            anchors.verticalCenter: parent.verticalCenter
            name: "search"
            size: 18
            color: sheetContent.colors.onSurfaceVariant
        }
    }

    ListView {
        id: list
        objectName: "languageList"
        visible: sheetContent.entries.length > 0
        x: 0
        y: search.y + search.height + 8
        width: parent.width
        height: parent.height - y
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Accessible.role: Accessible.List
        model: sheetContent.entries
        footer: Item { width: 1; height: 24 }
        delegate: Column {
            id: entry
            required property var modelData
            required property int index
            width: list.width
            Rectangle {
                visible: entry.index > 0
                width: parent.width
                height: visible ? 1 : 0
                color: Qt.rgba(sheetContent.colors.onSurface.r, sheetContent.colors.onSurface.g,
                               sheetContent.colors.onSurface.b, 0.08)
            }
            Loader {
                width: parent.width
                sourceComponent: entry.modelData.kind === "closing" ? closingBlock : languageRow
                onLoaded: if (item.hasOwnProperty("entry")) item.entry = entry.modelData
            }
        }
    }

    Text {
        objectName: "noResults"
        visible: sheetContent.entries.length === 0
        anchors.horizontalCenter: parent.horizontalCenter
        y: list.y
        height: list.height / 1.7
        verticalAlignment: Text.AlignVCenter
        text: sheetContent.texts.settingsLanguageNoResults || ""
        color: Qt.rgba(sheetContent.colors.onSurface.r, sheetContent.colors.onSurface.g,
                       sheetContent.colors.onSurface.b, 0.5)
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }

    Component {
        id: languageRow
        TazelWell {
            id: rowWell
            // The list clips at its edges: the focus ring lies inside the row.
            focusRingGap: -6
            property var entry
            readonly property var row: entry ? entry.row : ({})
            readonly property bool isSystem: entry ? entry.kind === "system" : false
            objectName: "language_" + (row.code || "system")
            themeMode: sheetContent.themeMode
            shape: TazelWellSurface.Rectangle
            radius: 0
            color: "transparent"
            height: rowTexts.height + 24
            action: () => sheetContent.select(rowWell.row.code)
            Accessible.role: Accessible.RadioButton
            Accessible.name: [rowWell.row.title, rowWell.row.subtitle].filter(t => t && t.length > 0).join(", ")
            Accessible.checkable: true
            Accessible.checked: rowWell.row.selected === true
            Column {
                id: rowTexts
                x: LayoutMirroring.enabled ? 20 + (check.visible ? 30 : 0) : 20
                y: 12
                width: rowWell.width - 40 - (check.visible ? 30 : 0)
                Row {
                    width: parent.width
                    spacing: 6
                    Text {
                        id: rowTitle
                        width: Math.min(implicitWidth, parent.width - (badge.visible ? badge.width + 6 : 0))
                        text: rowWell.row.title || ""
                        color: rowWell.row.selected ? sheetContent.colors.primaryInk : sheetContent.colors.onSurface
                        font.family: Theme.fontFamily
                        font.pixelSize: 15
                        font.weight: rowWell.row.selected ? Font.DemiBold : Font.Normal
                        elide: Text.ElideRight
                    }
                    Rectangle {
                        id: badge
                        visible: rowWell.isSystem && SettingsContext.systemDefaultBadge
                        anchors.verticalCenter: rowTitle.verticalCenter
                        width: badgeText.implicitWidth + 12
                        height: badgeText.implicitHeight + 4
                        radius: height / 2
                        color: Qt.rgba(sheetContent.colors.primary.r, sheetContent.colors.primary.g,
                                       sheetContent.colors.primary.b, 0.08)
                        Text {
                            id: badgeText
                            anchors.centerIn: parent
                            // Fixed English.
                            text: "System Default"
                            color: sheetContent.colors.primaryInk
                            font.family: Theme.fontFamily
                            font.pixelSize: 10
                            font.weight: Font.DemiBold
                        }
                    }
                }
                Text {
                    visible: (rowWell.row.subtitle || "") !== ""
                    width: parent.width
                    text: rowWell.row.subtitle || ""
                    color: Qt.rgba(sheetContent.colors.onSurface.r, sheetContent.colors.onSurface.g,
                                   sheetContent.colors.onSurface.b, 0.5)
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    elide: Text.ElideRight
                }
            }
            TazelIcon {
                id: check
                visible: rowWell.row.selected === true
                x: LayoutMirroring.enabled ? 20 : rowWell.width - 20 - 18
                anchors.verticalCenter: parent.verticalCenter
                name: "check"
                size: 18
                color: sheetContent.colors.primaryInk
            }
        }
    }

    Component {
        id: closingBlock
        Column {
            objectName: "closingBlock"
            topPadding: 20
            bottomPadding: 8
            spacing: 0
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "That's all the languages we support!"
                color: Qt.rgba(sheetContent.colors.onSurface.r, sheetContent.colors.onSurface.g,
                               sheetContent.colors.onSurface.b, 0.5)
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
            Item { width: 1; height: 4 }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Couldn't find your language?"
                color: Qt.rgba(sheetContent.colors.onSurface.r, sheetContent.colors.onSurface.g,
                               sheetContent.colors.onSurface.b, 0.7)
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
            Item { width: 1; height: 12 }
            SecondaryButton {
                anchors.horizontalCenter: parent.horizontalCenter
                themeMode: sheetContent.themeMode
                text: "Contact Us"
                action: () => SettingsContext.openContactMail()
            }
        }
    }
}
