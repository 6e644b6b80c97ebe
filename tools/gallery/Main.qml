import QtQuick
import QtQuick.Window

// Every view of the application in its states, light beside dark.
Window {
    id: window
    visible: true
    color: "#808080"
    width: row.width
    height: row.height
    title: "Meridale gallery"

    Row {
        id: row
        EffectsPage { dark: false }
        EffectsPage { dark: true }
    }
}
