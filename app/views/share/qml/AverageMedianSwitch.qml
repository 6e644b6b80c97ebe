import QtQuick
import Meridale

// Average | Median: which time the tag-group cards show. A tap changes it for every card until
// the program ends; the stored choice of the settings stays as it is.
Row {
    id: modeSwitch
    property var texts: ({})
    property color onSurface: Theme.colors.onSurface
    readonly property string mode: SettingsContext.tagClockMode === "median" ? "median" : "average"

    Repeater {
        model: [
            {mode: "average", label: modeSwitch.texts.entityUiAverage || "", start: true},
            {mode: "median", label: modeSwitch.texts.entityUiMedian || "", start: false}
        ]
        delegate: Item {
            id: segment
            required property var modelData
            objectName: "segment_" + modelData.mode
            readonly property bool chosen: modeSwitch.mode === modelData.mode
            width: label.implicitWidth + 16
            height: 20
            // Rounded on the outer side only: the inner rounded edge lies outside the clip. The
            // clip holds the fill alone, so that the focus ring around the segment shows whole.
            Item {
                anchors.fill: parent
                clip: true
                Rectangle {
                    x: segment.modelData.start ? 0 : -4
                    width: segment.width + 4
                    height: segment.height
                    radius: 4
                    color: Qt.rgba(modeSwitch.onSurface.r, modeSwitch.onSurface.g, modeSwitch.onSurface.b,
                                   segment.chosen ? 0.2 : 0.1)
                }
            }
            TazelWell {
                anchors.fill: parent
                color: "transparent"
                radius: 4
                // Read by its word, and as chosen or not, as the label shows it.
                Accessible.name: parent.modelData.label
                Accessible.description: ""
                Accessible.checkable: true
                Accessible.checked: parent.chosen
                action: function() {
                    if (!parent.chosen) SettingsContext.setTagClockModeForNow(parent.modelData.mode)
                }
            }
            Text {
                id: label
                anchors.centerIn: parent
                text: parent.modelData.label
                color: modeSwitch.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 10
                font.weight: Font.ExtraLight
            }
        }
    }
}
