import QtQuick
import Meridale

// The searchable dropdown closed, open on its selected row, and filtered by its search text, in
// the theme in effect.
Row {
    id: page
    readonly property var zones: {
        const rows = ["UTC"]
        for (const area of ["Africa", "America", "Asia", "Europe", "Pacific"])
            for (const city of ["Accra", "Bogota", "Dhaka", "Lisbon", "Lima", "Tokyo", "Auckland"])
                rows.push(area + "/" + city)
        return rows
    }

    Repeater {
        model: ["closed", "open", "filtered"]
        Rectangle {
            id: frame
            required property string modelData
            width: 360
            height: 460
            color: Theme.scaffoldBackground
            clip: true

            Text {
                x: 16
                y: 16
                text: "Dropdown (" + frame.modelData + ")"
                color: Theme.colors.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 18
                font.weight: Font.DemiBold
            }
            CustomDropdownButton {
                id: dropdown
                x: 16
                y: 56
                width: 220
                height: 40
                items: page.zones
                value: "Europe/Lisbon"
                selectedItemColor: Theme.colors.primaryContainer
                selectedItemTextColor: Theme.colors.onPrimaryContainer
                searchMatchFn: function(item, text) { return item.toLowerCase().indexOf(text.toLowerCase()) >= 0 }
                Rectangle {
                    width: 220
                    height: 40
                    radius: 8
                    color: Theme.colors.surfaceContainerHigh
                    Text {
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        text: dropdown.value
                        color: dropdown.faceColor
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                    }
                    TazelIcon {
                        x: parent.width - 32
                        anchors.verticalCenter: parent.verticalCenter
                        name: "expand_more"
                        size: 20
                        color: dropdown.faceColor
                    }
                }
                onChanged: (value) => dropdown.value = value
            }
            OverlayLayer {
                anchors.fill: parent
            }
            Component.onCompleted: {
                if (modelData === "closed")
                    return
                dropdown.open()
                if (modelData === "filtered")
                    dropdown.searchController.text = "li"
            }
        }
    }
}
