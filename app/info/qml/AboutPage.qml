import QtQuick
import Meridale

// The about page: who made the program, how to reach us, the version and the legal links.
Item {
    id: page
    property int themeMode: TazelWellSurface.InEffect
    property var routeState
    readonly property var texts: InfoContext.texts

    Component.onCompleted: InfoContext.logScreenView("AboutPage", "About")

    CustomScaffold {
        anchors.fill: parent
        themeMode: page.themeMode
        systemTitle: page.texts.settingsAboutTitle || ""
        appBar: AdaptiveAppBar {
            themeMode: page.themeMode
            title: page.texts.settingsAboutTitle || ""
        }

        Flickable {
            id: scroller
            anchors.fill: parent
            contentHeight: column.height + 16
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: column
                x: 16
                y: 16
                width: scroller.width - 32

                AboutTile {
                    objectName: "aboutTile"
                    width: parent.width
                    themeMode: page.themeMode
                }
                ThumbReachSpacer { width: parent.width }
            }
        }
    }
}
