import QtQuick
import Meridale

// "/migrate": the account needs a migration; "Migrate" goes on to set-up or home.
CustomScaffold {
    id: page
    property var routeState
    readonly property var texts: OnboardingContext.texts

    backgroundColor: "transparent"
    constrainBodyWidth: false
    // Over the night sky of this route: the dark look, whatever the theme, so the texts read.
    themeMode: TazelWellSurface.Dark

    MigrationState {
        id: pageState
        onNavigate: (route) => AppRouter.go(route)
    }

    Column {
        id: column
        width: Math.min(parent.width, 500) - 64
        anchors.horizontalCenter: parent.horizontalCenter
        Item { width: 1; height: 100 }
        TazelIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "timer_outlined"; size: 48; color: page.colors.surface }
        Text {
            width: parent.width
            text: page.texts.onboardingMigrateTitle || ""
            color: page.colors.surface
            font.family: Theme.fontFamily
            font.pixelSize: 24
            font.weight: Font.Light
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 100 }
        Text {
            width: parent.width
            text: page.texts.onboardingMigrateDescription || ""
            color: page.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 16
            wrapMode: Text.Wrap
        }
    }
    TazelLoadingButton {
        objectName: "migrateButton"
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 32 }
        width: column.width
        text: page.texts.onboardingMigrateAction || ""
        backgroundColor: page.colors.surface
        foregroundColor: page.colors.onSurface
        loading: pageState.isLoading
        action: () => pageState.migrate()
    }

    Component.onCompleted: OnboardingContext.logScreenView("MigrationPage", "Migration")
    Component.onDestruction: pageState.dispose()
}
