import QtQuick
import Meridale

// "/setup": an optional name and the home location become the account record and the user's
// own card; without any session an anonymous one is opened first. On to the demo.
CustomScaffold {
    id: page
    property var routeState
    readonly property var texts: OnboardingContext.texts
    readonly property alias pageState: pageState
    readonly property alias nameField: nameField

    backgroundColor: "transparent"
    constrainBodyWidth: false
    // Over the night sky of this route: the dark look, whatever the theme, so the texts read.
    themeMode: TazelWellSurface.Dark

    // The name is asked first: the keys type into it from the start.
    Component.onCompleted: Qt.callLater(function() { nameField.focusInput() })

    SetupPageState {
        id: pageState
        onNavigate: (route) => AppRouter.go(route)
        onSnack: (message) => snackBar.show(message)
        onPop: AppRouter.pop()
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: Math.max(height, column.implicitHeight)
        clip: true
        Column {
            id: column
            width: Math.min(parent.width, 500) - 48
            height: Math.max(scroller.height, implicitHeight)
            anchors.horizontalCenter: parent.horizontalCenter
            readonly property real fixedHeight: top.height + bottom.height
            Column {
                id: top
                width: parent.width
                Item { width: 1; height: 150 }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    objectName: "setupHeading"
                    text: (page.texts.onboardingWelcomeLabel || "").toUpperCase()
                    color: page.colors.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    font.letterSpacing: Localization.joinedScript ? 0 : 2
                    font.weight: Font.ExtraLight
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: page.texts.onboardingSetupTitle || ""
                    color: page.colors.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 24
                    font.weight: Font.Light
                }
                Item { width: 1; height: 32 }
                NameInput {
                    id: nameField
                    objectName: "nameField"
                    width: parent.width
                    label: page.texts.onboardingNameOptional || ""
                    text: pageState.initialName
                    maximumLength: page.texts.nameLimit || 32767
                    limitMessage: page.texts.nameLimitReached || ""
                }
                Item { width: 1; height: 8 }
                Text {
                    anchors { left: parent.left; right: parent.right; margins: 16 }
                    text: page.texts.onboardingNameDescription || ""
                    opacity: 0.5
                    color: page.colors.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }
                Item { width: 1; height: 16 }
                LocationSelectorField {
                    objectName: "locationField"
                    width: parent.width
                    dark: page.themeMode === TazelWellSurface.Dark
                          || (page.themeMode === TazelWellSurface.InEffect && Theme.dark)
                    location: pageState.location
                    backgroundColor: "transparent"
                    onLocationChosen: (chosen) => { pageState.location = chosen }
                }
                Item { width: 1; height: 8 }
                Text {
                    width: parent.width
                    text: page.texts.onboardingLocationDescription || ""
                    opacity: 0.5
                    color: page.colors.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }
                AutoDetectTimezoneTile {
                    objectName: "autoDetectTile"
                    visible: pageState.hasLocation
                    width: parent.width
                    value: pageState.autoDetect
                    change: (value) => { pageState.autoDetect = value }
                }
                Item { visible: pageState.hasLocation; width: 1; height: 16 }
            }
            Item { width: 1; height: Math.max(0, column.height - column.fixedHeight) }
            Column {
                id: bottom
                width: parent.width
                PrimaryButton {
                    objectName: "setupNextButton"
                    width: parent.width
                    fillWidth: true
                    hapticFeedback: true
                    text: page.texts.onboardingNextAction || ""
                    loading: pageState.saving
                    action: pageState.hasLocation ? () => pageState.save(nameField.text) : null
                }
                Item { width: 1; height: 8 }
                // The page's back control, for Escape and Alt+Left too.
                LinkButton {
                    objectName: "setupGoBack"
                    readonly property bool goesBack: true
                    width: parent.width
                    fillWidth: true
                    hapticFeedback: true
                    text: page.texts.commonGoBack || ""
                    action: () => pageState.goBack(AppRouter.canPop())
                }
                Item { width: 1; height: 20 }
            }
        }
    }

    OnboardingSnackBar { id: snackBar }
    Component.onDestruction: pageState.dispose()
}
