import QtQuick
import Meridale

// "Auto Detect": the whole row is the switch; without `change` it only shows the value.
SettingsNavTile {
    id: tile
    property bool value: false
    property var change: null
    property string description: ""

    leadingShown: false
    paddingStart: 4
    paddingTop: 12
    paddingEnd: 12
    paddingBottom: 12
    title: SettingsContext.texts.settingsTimezoneAutoDetectTitle || ""
    subtitle: description !== "" ? description : (SettingsContext.texts.settingsTimezoneAutoDetectDescription || "")
    trailing: Component {
        SettingsSwitch { checked: tile.value; themeMode: tile.themeMode }
    }
    tap: change ? () => tile.change(!tile.value) : null
}
