import QtQuick
import Meridale
import Gallery

// The searchable dropdown in the theme in effect: closed (resting, hovered, pressed and focused,
// by synthesized input), open on its selected row, filtered by its search text, its rows
// hovered, pressed and focused, and short menus opened near the bottom edge and in the bottom
// right corner, inside the frame.
Row {
    id: page
    readonly property var zones: {
        const rows = ["UTC"]
        for (const area of ["Africa", "America", "Asia", "Europe", "Pacific"])
            for (const city of ["Accra", "Bogota", "Dhaka", "Lisbon", "Lima", "Tokyo", "Auckland"])
                rows.push(area + "/" + city)
        return rows
    }
    readonly property var leadTimes: ["At the time", "5 minutes before", "15 minutes before",
                                      "30 minutes before", "1 hour before", "1 day before"]

    component Face: Rectangle {
        property Item control
        width: control ? control.width : 220
        height: 40
        radius: 8
        // Clear, so that the control's own hover, press and focus fill shows.
        color: "transparent"
        border.width: 1
        border.color: Theme.colors.outlineVariant
        Text {
            x: 12
            width: parent.width - 48
            anchors.verticalCenter: parent.verticalCenter
            text: parent.control ? parent.control.value : ""
            elide: Text.ElideRight
            color: parent.control ? parent.control.faceColor : Theme.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
        TazelIcon {
            x: parent.width - 32
            anchors.verticalCenter: parent.verticalCenter
            name: "expand_more"
            size: 20
            color: parent.control ? parent.control.faceColor : Theme.colors.onSurface
        }
    }
    component Caption: Text {
        color: Theme.colors.onSurface
        font.family: Theme.fontFamily
        font.pixelSize: 12
    }

    // The closed control in each state.
    Rectangle {
        width: 360
        height: 460
        color: Theme.scaffoldBackground
        clip: true
        Text {
            x: 16
            y: 16
            text: "Dropdown (closed)"
            color: Theme.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }
        Column {
            x: 16
            y: 56
            spacing: 6
            Caption { text: "resting" }
            CustomDropdownButton {
                id: resting
                width: 220
                height: 40
                items: page.zones
                value: "Europe/Lisbon"
                Face { control: resting }
            }
            Repeater {
                model: ["hovered", "pressed", "focused"]
                Column {
                    id: sample
                    required property string modelData
                    spacing: 4
                    Caption { text: sample.modelData }
                    StateSample {
                        interaction: sample.modelData
                        width: 220
                        height: 40
                        CustomDropdownButton {
                            id: closed
                            width: 220
                            height: 40
                            items: page.zones
                            value: "Europe/Lisbon"
                            Face { control: closed }
                        }
                    }
                }
            }
        }
        OverlayLayer {
            anchors.fill: parent
        }
    }

    Repeater {
        model: [
            { name: "open", x: 16, y: 56, short: false },
            { name: "filtered", x: 16, y: 56, short: false },
            { name: "rows hovered, pressed, focused", x: 16, y: 56, short: false },
            { name: "near the bottom", x: 70, y: 404, short: true },
            { name: "bottom right corner", x: 124, y: 412, short: true }
        ]
        Rectangle {
            id: frame
            required property var modelData
            width: 360
            height: 460
            color: Theme.scaffoldBackground
            clip: true

            Text {
                x: 16
                y: 16
                text: "Dropdown (" + frame.modelData.name + ")"
                color: Theme.colors.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 18
                font.weight: Font.DemiBold
            }
            CustomDropdownButton {
                id: dropdown
                x: frame.modelData.x
                y: frame.modelData.y
                width: 220
                height: 40
                items: frame.modelData.short ? page.leadTimes : page.zones
                value: frame.modelData.short ? page.leadTimes[5] : "Europe/Lisbon"
                selectedItemColor: Theme.colors.primaryContainer
                selectedItemTextColor: Theme.colors.onPrimaryContainer
                searchMatchFn: function(item, text) { return item.toLowerCase().indexOf(text.toLowerCase()) >= 0 }
                Face { control: dropdown }
                onChanged: (value) => dropdown.value = value
            }
            // The rows two and three below the selected one hovered and pressed, and the focus
            // moved to the fourth (as Down keys move it), once the menu is laid out.
            StateSample { id: hoveredRow; interaction: "hovered" }
            StateSample { id: pressedRow; interaction: "pressed" }
            Timer {
                id: rowStates
                interval: 300
                onTriggered: {
                    const list = dropdown.route ? dropdown.route.list : null
                    if (!list)
                        return
                    const selected = dropdown.core.selectedIndex
                    hoveredRow.targets = [list.itemAtIndex(selected + 2)]
                    pressedRow.targets = [list.itemAtIndex(selected + 3)]
                    dropdown.route.focusRow(selected + 4)
                }
            }
            OverlayLayer {
                anchors.fill: parent
            }
            Component.onCompleted: {
                dropdown.open()
                if (modelData.name === "filtered")
                    dropdown.searchController.text = "li"
                else if (modelData.name.startsWith("rows"))
                    rowStates.start()
            }
        }
    }
}
