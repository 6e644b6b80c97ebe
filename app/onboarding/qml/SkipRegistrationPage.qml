import QtQuick
import Meridale

// "/skip-registration": a warning before going on without an account.
CustomScaffold {
    id: page
    property var routeState
    readonly property var texts: OnboardingContext.texts
    readonly property color ink: page.colors.onPrimary

    backgroundColor: "transparent"
    constrainBodyWidth: false

    Item {
        anchors.fill: parent
        Column {
            id: column
            width: Math.min(parent.width, 500) - 64
            height: parent.height
            anchors.horizontalCenter: parent.horizontalCenter
            Item { width: 1; height: 100 }
            TazelIcon { name: "warning"; size: 64; color: page.ink }
            Item { width: 1; height: 16 }
            Text {
                width: parent.width
                text: page.texts.onboardingSkipRegistrationTitle || ""
                color: page.ink
                font.family: Theme.fontFamily
                font.pixelSize: 24
                font.weight: Font.DemiBold
                lineHeight: 1.2
                wrapMode: Text.Wrap
            }
            Item { width: 1; height: 32 }
            Text {
                width: parent.width
                text: page.texts.onboardingSkipRegistrationDescription || ""
                color: page.ink
                font.family: Theme.fontFamily
                font.pixelSize: 16
                wrapMode: Text.Wrap
            }
        }
        PrimaryButton {
            objectName: "skipAnywayButton"
            anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 32 }
            width: column.width
            fillWidth: true
            text: page.texts.onboardingSkipAnyway || ""
            action: () => AppRouter.go("/setup")
        }
        OnboardingBackTab {
            anchors { left: parent.left; top: parent.top; topMargin: 8 }
            visible: AppRouter.location, AppRouter.canPop()
            action: () => AppRouter.pop()
        }
    }

    Component.onCompleted: OnboardingContext.logScreenView("SkipRegistrationPage", "Skip Registration")
}
