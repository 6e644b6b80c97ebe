import QtQuick
import Meridale

// The frame of every full-window page: a thin title strip with the product name (one pixel less
// tall than the window's drag band), the optional app bar with a divider under it, the URL bar
// when the developer setting asks for it, then the body. Wide windows get a centred column.
// Only "show_url_bar" and "show_in_system_tray" rebuild it.
Item {
    id: scaffold
    // The page content; children declared inside the scaffold go into the body as well.
    property Item body: null
    default property alias content: bodySlot.data
    property Item appBar: null
    property var backgroundColor: undefined
    // A number for every side, or {left, top, right, bottom}.
    property var bodyPadding: 0
    // Announced once, when the scaffold is inserted; undefined announces the bare name.
    property var systemTitle: undefined
    property var titleColor: undefined
    property var titleStripColor: undefined
    property bool transparentTitleStrip: false
    property bool hideAppBarDivider: false
    property bool constrainBodyWidth: true
    // System bars and keyboard insets of phones: accepted, nothing to do on a desktop.
    property var statusBarIconBrightness: undefined
    property var navigationBarIconBrightness: undefined
    property var navigationBarColor: undefined
    property bool resizeToAvoidBottomInset: true
    // Which theme the colours come from (the gallery shows both).
    property int themeMode: TazelWellSurface.InEffect

    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors
    readonly property color pageColor: backgroundColor !== undefined ? backgroundColor
                                       : themeMode === TazelWellSurface.InEffect ? Theme.scaffoldBackground
                                       : colors.surface
    readonly property int toolbarHeight: FrameContext.windowToolbarHeight
    readonly property real titleStripHeight: Math.max(0, toolbarHeight + 8 - 1 > 1 ? toolbarHeight + 8 - 1 : 0)
    readonly property bool showUrlBar: settings.revision >= 0 && FrameContext.showUrlBar
    readonly property alias bodyArea: bodyArea
    readonly property alias frame: wrapper

    function pad(side) {
        if (typeof bodyPadding === "number") return bodyPadding
        return bodyPadding && bodyPadding[side] !== undefined ? bodyPadding[side] : 0
    }

    SettingsBoxListener {
        id: settings
        objectName: "scaffoldSettings"
        keys: ["show_in_system_tray", "show_url_bar"]
    }

    onBodyChanged: {
        if (!body) return
        body.parent = bodySlot
        body.anchors.fill = bodySlot
    }
    onAppBarChanged: {
        if (!appBar) return
        appBar.parent = appBarSlot
        appBar.width = Qt.binding(() => appBarSlot.width)
    }
    Component.onCompleted: {
        announcedLanguage = FrameContext.texts.localeName || ""
        FrameContext.setSystemTitle(systemTitle)
    }
    // A language chosen while the page is shown: its title again, in the new language, once
    // every text has followed the choice.
    property string announcedLanguage: ""
    Connections {
        target: FrameContext
        function onTextsChanged() {
            Qt.callLater(() => {
                const language = FrameContext.texts.localeName || ""
                if (!scaffold || language === scaffold.announcedLanguage || !scaffold.visible) return
                scaffold.announcedLanguage = language
                FrameContext.setSystemTitle(scaffold.systemTitle)
            })
        }
    }

    BodyConstraintsWrapper {
        id: wrapper
        anchors.fill: parent
        color: scaffold.pageColor
        constrainWidth: scaffold.constrainBodyWidth

        Rectangle {
            anchors.fill: parent
            color: scaffold.pageColor

            Item {
                id: topArea
                width: parent.width
                // The app bar's preferred height caps the top area; the body starts under it.
                readonly property real limit: scaffold.toolbarHeight + 8 + (scaffold.appBar
                    ? (scaffold.appBar.preferredHeight !== undefined ? scaffold.appBar.preferredHeight
                                                                     : scaffold.appBar.height)
                    : 0)
                height: Math.min(topColumn.height, limit)
                clip: topColumn.height > limit

                // Laid out by hand: the body's place is known without a polish pass.
                Item {
                    id: topColumn
                    width: parent.width
                    height: divider.y + divider.height

                    Rectangle {
                        objectName: "titleStrip"
                        width: parent.width
                        height: scaffold.titleStripHeight
                        color: scaffold.transparentTitleStrip || scaffold.titleStripColor === undefined
                               ? "transparent" : scaffold.titleStripColor
                        clip: true
                        Text {
                            objectName: "app-title"
                            x: 12
                            width: Math.max(0, parent.width - 24)
                            anchors.verticalCenter: parent.verticalCenter
                            text: "Meridale".toUpperCase()
                            color: scaffold.titleColor !== undefined ? scaffold.titleColor
                                                                     : scaffold.colors.onSurface
                            font.family: Theme.fontFamily
                            font.pixelSize: 10
                            font.weight: Font.Normal
                            // The product's name is in Latin letters in every language.
                            font.letterSpacing: 4
                            horizontalAlignment: Text.AlignLeft
                            elide: Text.ElideRight
                        }
                    }
                    Item {
                        id: appBarSlot
                        objectName: "appBarSlot"
                        y: scaffold.titleStripHeight
                        width: parent.width
                        height: scaffold.appBar ? scaffold.appBar.height : 0
                    }
                    Rectangle {
                        id: divider
                        objectName: "appBarDivider"
                        y: appBarSlot.y + appBarSlot.height
                        width: parent.width
                        visible: scaffold.appBar !== null && !scaffold.hideAppBarDivider
                        height: visible ? 1 : 0
                        color: Qt.rgba(scaffold.colors.onSurface.r, scaffold.colors.onSurface.g,
                                       scaffold.colors.onSurface.b, 0.1)
                    }
                }
            }

            Item {
                id: bodyArea
                objectName: "bodyArea"
                y: topArea.height
                width: parent.width
                height: parent.height - y

                Loader {
                    id: urlBar
                    objectName: "urlBar"
                    width: parent.width
                    active: scaffold.showUrlBar
                    visible: active
                    height: active ? 38 : 0
                    sourceComponent: UrlBar {}
                }
                // Taps on empty space take the keyboard focus away from a text field.
                Item { id: focusSink }
                TapHandler {
                    onTapped: focusSink.forceActiveFocus()
                }
                Item {
                    id: bodySlot
                    objectName: "bodySlot"
                    x: scaffold.pad("left")
                    y: urlBar.height + scaffold.pad("top")
                    width: parent.width - x - scaffold.pad("right")
                    height: parent.height - y - scaffold.pad("bottom")
                }
            }
        }
    }
}
