import QtQuick
import Meridale

// The first-run pages over their sky, one frame per route (the sun already in its place); the
// sign-in form follows the theme in effect.
Rectangle {
    id: page
    property bool dark: false
    readonly property var colors: dark ? Theme.darkColors : Theme.lightColors
    readonly property int mode: dark ? TazelWellSurface.Dark : TazelWellSurface.Light

    width: grid.width
    height: grid.height
    color: colors.surface

    component Frame: Rectangle {
        id: frame
        property string route
        default property alias content: sky.child
        width: 360; height: 720; clip: true
        SkyShellBackground {
            id: sky
            followRouter: false
            routePath: frame.route
            routeUri: frame.route
            animated: false
        }
        Text {
            text: frame.route
            color: "#ffffff"
            style: Text.Outline
            styleColor: "#000000"
            font.pixelSize: 11
            x: 4; y: 4
        }
    }

    Grid {
        id: grid
        columns: 5
        spacing: 2
        Frame {
            route: "/internet-required"
            InternetRequiredPage { anchors.fill: parent; themeMode: page.mode }
        }
        Frame {
            route: "/internet-required"
            InternetRequiredPage {
                anchors.fill: parent
                themeMode: page.mode
                Component.onCompleted: pageState.splashElapsed()
            }
        }
        Frame {
            route: "/welcome"
            WelcomePage { anchors.fill: parent; themeMode: page.mode }
        }
        Frame {
            route: "/sign-in"
            SignInPage { anchors.fill: parent; signUp: true }
        }
        Frame {
            route: "/verify-email"
            VerifyEmailPage { anchors.fill: parent; themeMode: page.mode }
        }
        Frame {
            route: "/setup"
            SetupPage { anchors.fill: parent }
        }
        Frame { route: "/demo" }
        Frame {
            route: "/accessibility"
            SystemTrayPage { anchors.fill: parent; themeMode: page.mode }
        }
        Frame {
            route: "/migrate"
            MigrationPage { anchors.fill: parent }
        }
        Frame {
            route: "/skip-registration"
            SkipRegistrationPage { anchors.fill: parent; themeMode: page.mode }
        }
    }
}
