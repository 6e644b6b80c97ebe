import QtQuick
import Meridale

// The entity icons as round buttons in table order, wrapping. The selected one is drawn in the
// marking colour (the selector's colour, else the theme's primary) on that colour at 25 %; a tap
// reports its key, or "" when it is the selected one (which clears the choice).
Flow {
    id: selector
    property string selectedKey: ""
    // A colour, or undefined for the theme's primary colour.
    property var color: undefined
    property var colors: Theme.colors
    readonly property color markColor: color !== undefined && color !== null ? color : colors.primary
    signal changed(string key)

    spacing: 8

    Repeater {
        model: EntityFlavors.icons
        delegate: TazelIconButton {
            required property var modelData
            required property int index
            readonly property bool selected: modelData.key === selector.selectedKey
            objectName: "icon_" + modelData.key
            Accessible.role: Accessible.RadioButton
            Accessible.name: Localization.iconName(index + 1)
            Accessible.checkable: true
            Accessible.checked: selected
            icon: modelData.icon
            shape: TazelWellSurface.Circle
            foregroundColor: selected ? selector.markColor : selector.colors.onSurface
            backgroundColor: selected ? Qt.rgba(selector.markColor.r, selector.markColor.g, selector.markColor.b, 0.25)
                                      : Qt.rgba(selector.colors.onSurface.r, selector.colors.onSurface.g, selector.colors.onSurface.b, 0.15)
            action: function() { selector.changed(selected ? "" : modelData.key) }
        }
    }
}
