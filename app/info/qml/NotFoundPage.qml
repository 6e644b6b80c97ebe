import QtQuick
import Meridale

// The page of a location that matches no route: a night sky, a large "404" inside a clock ring
// with an orbiting dot, a short message and the way back home. Compact below 720 wide.
Item {
    id: page
    // What the router hands an error page; shown nowhere, the message is the page's own.
    property string title: ""
    property string error: ""
    property var routeState
    // Runs on the go-home button; by default the root location, which redirects home.
    property var goHome: function() { AppRouter.go("/") }
    // Set when the platform asks for no animations: everything shows at once, in place.
    property bool animationsDisabled: false
    // The entrance (900 ms, 0 to 1, once) and the orbit (0 to 1 every 24 s, repeating).
    property real entrance: 0
    property real orbit: 0
    property bool animationsStarted: false
    readonly property var texts: InfoContext.texts
    readonly property real entranceEased: InfoContext.easeOutQuart(entrance)
    readonly property real messageEased:
        InfoContext.easeOutQuart(Math.max(0, Math.min(1, (entrance - 0.18) / 0.82)))
    readonly property alias compact: layout.compact

    function startAnimations() {
        if (animationsStarted) return
        animationsStarted = true
        if (animationsDisabled) {
            entrance = 1
            return
        }
        entranceAnimation.start()
    }

    Component.onCompleted: startAnimations()

    NumberAnimation {
        id: entranceAnimation
        target: page
        property: "entrance"
        from: 0
        to: 1
        duration: 900
    }
    NumberAnimation {
        id: orbitAnimation
        target: page
        property: "orbit"
        from: 0
        to: 1
        duration: 24000
        loops: Animation.Infinite
        // Turns only while the window is on screen.
        running: page.animationsStarted && !page.animationsDisabled && WindowPresence.shown
    }

    Sky {
        objectName: "notFoundSky"
        anchors.fill: parent
        phase: 0
    }

    CustomScaffold {
        anchors.fill: parent
        backgroundColor: "transparent"
        transparentTitleStrip: true
        titleColor: Qt.rgba(1, 1, 1, 0.7)
        statusBarIconBrightness: "light"
        navigationBarColor: Qt.rgba(0.070928, 0.238401, 0.437792, 1)
        constrainBodyWidth: false
        systemTitle: page.texts.notFoundSystemTitle || ""

        Flickable {
            id: layout
            objectName: "notFoundScroller"
            anchors.fill: parent
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            readonly property bool compact: width < 720
            readonly property real padStart: compact ? 24 : 64
            readonly property real padEnd: compact ? 24 : 64
            readonly property real padTop: compact ? 24 : 40
            readonly property real padBottom: compact ? 32 : 48
            readonly property real minContentHeight: Math.max(0, height - (compact ? 80 : 88))
            readonly property real innerWidth: Math.max(0, width - padStart - padEnd)
            readonly property real contentWidthLimit: Math.min(1060, innerWidth)
            contentWidth: width
            contentHeight: padTop + area.height + padBottom

            Item {
                id: area
                objectName: "notFoundArea"
                x: LayoutMirroring.enabled ? layout.padEnd : layout.padStart
                y: layout.padTop
                width: layout.innerWidth
                height: Math.max(layout.minContentHeight, content.height)

                Item {
                    id: content
                    objectName: "notFoundContent"
                    width: layout.contentWidthLimit
                    height: layout.compact ? compactColumn.height : wideRow.height
                    anchors.centerIn: parent

                    // Wide: the scene (flex 11), 72 px, the message at the start (flex 9).
                    Row {
                        id: wideRow
                        objectName: "wideLayout"
                        visible: !layout.compact
                        readonly property real share: Math.max(0, content.width - 72) / 20
                        width: content.width
                        height: Math.max(wideScene.height, wideMessage.height)
                        Item {
                            width: wideRow.share * 11
                            height: wideRow.height
                            NumberScene {
                                id: wideScene
                                objectName: "wideScene"
                                size: 430
                                available: parent.width
                                anchors.centerIn: parent
                            }
                        }
                        Item { width: 72; height: 1 }
                        Item {
                            width: wideRow.share * 9
                            height: wideRow.height
                            Message {
                                id: wideMessage
                                objectName: "wideMessage"
                                centred: false
                                width: parent.width
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                    }

                    // Compact: the scene, 16 px, the message centred.
                    Column {
                        id: compactColumn
                        objectName: "compactLayout"
                        visible: layout.compact
                        width: content.width
                        spacing: 16
                        NumberScene {
                            objectName: "compactScene"
                            size: 300
                            available: compactColumn.width
                            anchors.horizontalCenter: parent.horizontalCenter
                        }
                        Message {
                            objectName: "compactMessage"
                            centred: true
                            width: compactColumn.width
                        }
                    }
                }
            }
        }
    }

    // The "404" in its clock, at most `size` square and never wider than `available`.
    component NumberScene: Item {
        id: scene
        property real size: 300
        property real available: size
        readonly property real side: Math.max(0, Math.min(size, available))
        width: side
        height: side
        opacity: page.entranceEased
        transform: Translate { y: (1 - page.entranceEased) * 24 }
        Accessible.role: Accessible.StaticText
        Accessible.name: page.texts.notFoundSemanticsLabel || ""

        LostTimePainter {
            objectName: "lostTime"
            anchors.fill: parent
            progress: page.orbit
        }
        Text {
            id: shadow
            // A soft shadow under the number (drawn as a faint offset copy).
            anchors.centerIn: parent
            anchors.verticalCenterOffset: 10 * number.scale
            scale: number.scale
            text: number.text
            font: number.font
            lineHeight: number.lineHeight
            color: Qt.rgba(0x07 / 255, 0x12 / 255, 0x25 / 255, 0.28)
        }
        Text {
            id: number
            objectName: "number"
            anchors.centerIn: parent
            text: "404"
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 150
            font.weight: Font.Black
            font.letterSpacing: -12
            lineHeight: 0.72
            // Scaled down to fit the square, never up.
            scale: implicitWidth > 0 && implicitHeight > 0
                   ? Math.min(1, scene.side / implicitWidth, scene.side / implicitHeight) : 1
        }
    }

    component Message: Column {
        id: message
        property bool centred: false
        readonly property int align: centred ? Text.AlignHCenter : Text.AlignLeft
        opacity: page.messageEased
        transform: Translate { y: (1 - page.messageEased) * 30 }

        Text {
            objectName: "eyebrow"
            width: message.width
            horizontalAlignment: message.align
            text: page.texts.notFoundEyebrow || ""
            color: "#fffeb0"
            font.family: Theme.fontFamily
            font.pixelSize: 11
            // Spaced letters would tear apart a script that joins its letters.
            font.letterSpacing: Localization.joinedScript ? 0 : 4
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 18 }
        Text {
            objectName: "headline"
            width: message.width
            horizontalAlignment: message.align
            text: page.texts.notFoundHeadline || ""
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 42
            font.weight: Font.Bold
            font.letterSpacing: -1.5
            lineHeight: 0.95
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 22 }
        Text {
            objectName: "description"
            width: message.width
            horizontalAlignment: message.align
            text: page.texts.notFoundDescription || ""
            color: Qt.rgba(1, 1, 1, 0.76)
            font.family: Theme.fontFamily
            font.pixelSize: 16
            lineHeight: 1.45
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 30 }
        Item {
            width: message.width
            height: homeButton.height
            TazelTextButton {
                id: homeButton
                objectName: "homeButton"
                x: message.centred ? (parent.width - width) / 2
                   : LayoutMirroring.enabled ? parent.width - width : 0
                width: Math.min(implicitWidth, parent.width)
                text: page.texts.notFoundHomeAction || ""
                icon: "wb_sunny_outlined"
                foregroundColor: "#121212"
                backgroundColor: "#ff9544"
                // The well lays its state colour over the fill at 25 %: this one gives the
                // fill an 8 % #121212 overlay.
                hoverColor: "#b36b34"
                pressedColor: "#b36b34"
                focusColor: "#b36b34"
                leftPadding: 20
                rightPadding: 20
                topPadding: 14
                bottomPadding: 14
                shape: TazelWellSurface.Rectangle
                radius: 8
                action: () => page.goHome()
            }
        }
    }
}
