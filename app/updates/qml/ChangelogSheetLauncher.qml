import QtQuick
import Meridale

// Holds one release note and shows it in a what's-new sheet over `context`.
QtObject {
    id: launcher
    property Item context
    property string title
    property string releaseNotes
    property string version
    property string versionLabel
    property string released
    property string body
    property real date: NaN

    readonly property Component builder: Component {
        WhatsNewBottomSheet {
            title: launcher.title
            releaseNotes: launcher.releaseNotes
            version: launcher.version
            versionLabel: launcher.versionLabel
            released: launcher.released
            body: launcher.body
            date: launcher.date
        }
    }

    // The sheet's route, or null when there is no sheet host to show it in.
    function show() {
        return Sheets.showStupidBottomSheet(context, builder, {})
    }
}
