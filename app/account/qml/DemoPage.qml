import QtQuick
import QtQuick.Layouts
import Meridale

// "/demo": the user's own card and two made-up ones (a person far ahead, a place far behind) on
// one shared instant. Three steps, each with its hint: drag your slider, drag the place's slider,
// open your clock. Then "Next" leads to the tray step. The pending flag brings a first run broken
// off here back to this page.
CustomScaffold {
    id: page
    property var routeState
    readonly property alias pageState: pageState
    readonly property var texts: pageState.texts
    // The demo's sky is the night of the first run's shell: its texts take the light colour in
    // either theme, as card headers over a dark sky do.
    readonly property color onSurface: Theme.darkColors.onSurface
    readonly property bool dark: themeMode === TazelWellSurface.Dark
                                 || (themeMode === TazelWellSurface.InEffect && Theme.dark)
    readonly property int step: pageState.step
    // Five soft black shadows under every card.
    readonly property var smoothShadow: [
        {color: Qt.rgba(0, 0, 0, 0.05), x: 0, y: 17.54, blur: 23.39, spread: 0},
        {color: Qt.rgba(0, 0, 0, 0.04), x: 0, y: 9.4, blur: 12.5, spread: 0},
        {color: Qt.rgba(0, 0, 0, 0.03), x: 0, y: 5.25, blur: 7, spread: 0},
        {color: Qt.rgba(0, 0, 0, 0.02), x: 0, y: 2.79, blur: 3.72, spread: -2},
        {color: Qt.rgba(0, 0, 0, 0.02), x: 0, y: 1.16, blur: 1.5, spread: 0}
    ]

    backgroundColor: Qt.rgba(0, 0, 0, 0.1)
    constrainBodyWidth: false
    titleColor: page.onSurface
    navigationBarColor: "transparent"

    DemoPageState {
        id: pageState
        onNavigate: (route) => AppRouter.go(route)
    }

    // A card with its hints: the nudge and the sweeping hand while `hinted`, the pulsing hand
    // over its clock while `clockHinted`, both paused while the user touches the card. While not
    // `interactive` the card takes no input.
    component HintedCard: Nudge {
        id: wrap
        property bool hinted: false
        property bool clockHinted: false
        property bool interactive: true
        readonly property bool pressed: watcher.active
        default property alias content: holder.data

        implicitHeight: holder.childrenRect.height
        active: hinted && !pressed
        peakScale: 1.035
        springSeconds: 1
        interval: 700

        SliderDragHint {
            anchors.fill: parent
            active: wrap.hinted && !wrap.pressed
            verticalOffset: -16
            handSize: 48
            sweepDuration: 3000
            fadeDuration: 350
            pauseDuration: 600
            edgeInset: 48
            ClockTapHint {
                anchors.fill: parent
                active: wrap.clockHinted && !wrap.pressed
                handSize: 48
                handTop: 20
                handEnd: 66
                pulseDuration: 650
                Item {
                    id: holder
                    width: parent.width
                    height: childrenRect.height
                }
                MouseArea {
                    objectName: "inputBlocker"
                    anchors.fill: parent
                    visible: !wrap.interactive
                    acceptedButtons: Qt.AllButtons
                    hoverEnabled: true
                    onWheel: (wheel) => { wheel.accepted = true }
                }
                // Sees every press without taking it, so the card below still gets it.
                Item {
                    anchors.fill: parent
                    PointHandler { id: watcher; acceptedButtons: Qt.AllButtons }
                }
            }
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: Math.max(height, column.implicitHeight)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        interactive: contentHeight > height

        ColumnLayout {
            id: column
            width: Math.min(scroller.width, 500)
            height: scroller.contentHeight
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 0

            Item { Layout.preferredHeight: 24 }
            Text {
                Layout.alignment: Qt.AlignHCenter
                objectName: "demoHeading"
                text: (page.texts.onboardingDemoHowItWorks || "").toUpperCase()
                color: page.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 12
                font.letterSpacing: Localization.joinedScript ? 0 : 2
                font.weight: Font.Light
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: column.width - 40
                text: page.texts.onboardingDemoMoveAll || ""
                color: page.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 24
                font.weight: Font.Medium
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Item { Layout.preferredHeight: 8 }
            Text {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: column.width * 0.7
                text: page.texts.onboardingDemoDescription || ""
                color: Qt.rgba(page.onSurface.r, page.onSurface.g, page.onSurface.b, 0.75)
                font.family: Theme.fontFamily
                font.pixelSize: 14
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Item { Layout.preferredHeight: 24 }

            HintedCard {
                objectName: "personCard"
                Layout.fillWidth: true
                interactive: page.step !== DemoPageState.Mine
                EntityCard {
                    objectName: "personEntityCard"
                    width: parent.width
                    entity: pageState.person
                    store: pageState.controls
                    sliderSlid: function() {}
                    customTimePicked: function() {}
                    bodyHeight: 110
                    sliderHeight: 65
                    topWavePadding: 0
                    bottomWavePadding: 8
                    borderRadius: 16
                    margin: ({left: 20, top: 4, right: 20, bottom: 4})
                    showSolarEvents: false
                    shadows: page.smoothShadow
                    dark: page.dark
                }
            }
            HintedCard {
                objectName: "placeCard"
                Layout.fillWidth: true
                hinted: page.step === DemoPageState.City
                interactive: page.step !== DemoPageState.Mine
                EntityCard {
                    objectName: "placeEntityCard"
                    width: parent.width
                    entity: pageState.place
                    store: pageState.controls
                    sliderSlid: function() { pageState.citySlid() }
                    customTimePicked: function() {}
                    bodyHeight: 110
                    sliderHeight: 65
                    topWavePadding: 0
                    bottomWavePadding: 8
                    borderRadius: 16
                    margin: ({left: 20, top: 4, right: 20, bottom: 4})
                    showSolarEvents: false
                    shadows: page.smoothShadow
                    dark: page.dark
                }
            }

            Item { Layout.fillHeight: true }

            HintedCard {
                objectName: "myCard"
                Layout.fillWidth: true
                hinted: page.step === DemoPageState.Mine
                clockHinted: page.step === DemoPageState.Clock
                interactive: page.step !== DemoPageState.City
                EntityCard {
                    objectName: "myEntityCard"
                    width: parent.width
                    visible: pageState.hasUser
                    entity: pageState.me
                    store: pageState.controls
                    title: "You"
                    hideTimeDifference: true
                    sliderSlid: function() { pageState.mineSlid() }
                    customTimePicked: function() {}
                    timePickerDismissed: function() { pageState.selfClockPickerDismissed() }
                    bodyHeight: 110
                    sliderHeight: 60
                    topWavePadding: 0
                    bottomWavePadding: 8
                    borderRadius: 16
                    margin: ({left: 20, top: 0, right: 20, bottom: 0})
                    showSolarEvents: false
                    shadows: page.smoothShadow
                    dark: page.dark
                }
            }

            Item { Layout.preferredHeight: 24 }
            PrimaryButton {
                objectName: "demoNextButton"
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                fillWidth: true
                hapticFeedback: true
                themeMode: page.themeMode
                text: page.texts.onboardingNextAction || ""
                action: page.step === DemoPageState.Done ? function() { pageState.next() } : null
            }
            // The platform's bottom gap.
            Item { Layout.preferredHeight: 24 }
        }
    }

    // Developer builds only: a new cast and the steps from the start.
    DevModeUI {
        anchors { top: parent.top; right: parent.right; topMargin: 8; rightMargin: 8 }
        iconButton: Component {
            TazelIconButton {
                icon: "casino"
                size: 18
                foregroundColor: Qt.rgba(page.onSurface.r, page.onSurface.g, page.onSurface.b, 0.45)
                backgroundColor: "transparent"
                themeMode: page.themeMode
                tooltip: page.texts.onboardingDemoRerollTooltip || ""
                action: function() { pageState.reroll() }
            }
        }
    }

    Component.onCompleted: pageState.start()
    Component.onDestruction: pageState.dispose()
}
