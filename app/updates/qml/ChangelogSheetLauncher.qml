import QtQuick
import Meridale

// Holds one release note and shows it in a what's-new sheet over `context`.
QtObject {
    id: launcher
    property Item context
    property string title
    property string version
    property string released
    property string body

    readonly property Component builder: Component {
        WhatsNewBottomSheet {
            title: launcher.title
            version: launcher.version
            released: launcher.released
            body: launcher.body
        }
    }

    // The sheet's route, or null when there is no sheet host to show it in.
    function show() {
        return Sheets.showStupidBottomSheet(context, builder, {})
    }
}
