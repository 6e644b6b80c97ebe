import QtQuick
import Meridale

// The entity colours as round buttons in palette order, wrapping: each a 34 px disc shading
// from the lightened colour at the top to the colour, inside a 2 px ring (on-surface when
// selected, else on-surface at 15 %). A tap reports the key, or "" for the selected one.
Flow {
    id: selector
    property string selectedKey: ""
    property var colors: Theme.colors
    signal changed(string key)

    spacing: 8

    Repeater {
        model: EntityFlavors.colors
        delegate: TazelIconButton {
            required property var modelData
            required property int index
            readonly property bool selected: modelData.key === selector.selectedKey
            objectName: "color_" + modelData.key
            Accessible.role: Accessible.RadioButton
            Accessible.name: Localization.colorName(index + 1)
            Accessible.checkable: true
            Accessible.checked: selected
            shape: TazelWellSurface.Circle
            padding: 0
            implicitWidth: 38
            implicitHeight: 38
            backgroundColor: selected ? selector.colors.onSurface
                                      : Qt.rgba(selector.colors.onSurface.r, selector.colors.onSurface.g, selector.colors.onSurface.b, 0.15)
            action: function() { selector.changed(selected ? "" : modelData.key) }

            Rectangle {
                anchors.centerIn: parent
                width: 34
                height: 34
                radius: 17
                antialiasing: true
                gradient: Gradient {
                    GradientStop { position: 0; color: modelData.top }
                    GradientStop { position: 1; color: modelData.color }
                }
            }
        }
    }
}
