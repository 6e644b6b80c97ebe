import QtQuick
import Meridale

// Passport cards: a place with sunrise, noon and sunset (rounded, as in the share sheet), one
// without coordinates (only midnight), square as a rendered picture, and compact without details.
Rectangle {
    id: page
    property bool dark: false
    readonly property var colors: dark ? Theme.darkColors : Theme.lightColors
    width: content.width + 32
    height: content.height + 32
    color: colors.surface

    function entity(id, zone, name, colorKey, iconKey, lat, lon) {
        return {id: id, owner: "u", roles: {u: "owner"}, name: name || null,
                colorKey: colorKey || null, iconKey: iconKey || null,
                userLocation: {type: "timezone", timezone: zone, latitude: lat === undefined ? null : lat,
                               longitude: lon === undefined ? null : lon}}
    }

    component Caption: Text {
        color: page.colors.onSurface
        font.family: Theme.fontFamily
        font.pixelSize: 12
    }

    Column {
        id: content
        x: 16
        y: 16
        spacing: 8
        Text {
            text: "Passport cards (" + (page.dark ? "dark" : "light") + ")"
            color: page.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }
        Row {
            spacing: 16
            Column {
                Caption { text: "with sun events, rounded" }
                EntityPassportCard {
                    width: 360
                    dark: page.dark
                    entity: page.entity("p1", "Europe/Lisbon", "Rita", "basil", "holiday", 38.72, -9.14)
                }
            }
            Column {
                Caption { text: "no coordinates: midnight only; square" }
                EntityPassportCard {
                    width: 360
                    dark: page.dark
                    rounded: false
                    entity: page.entity("p2", "Asia/Tokyo", "Aiko", "lavender", "face2")
                }
            }
            Column {
                spacing: 8
                Caption { text: "compact, no details" }
                EntityPassportCard {
                    width: 360
                    dark: page.dark
                    showDetails: false
                    cardHeight: 110
                    visualDensity: ({horizontal: -2, vertical: -2})
                    entity: page.entity("p3", "America/New_York", null, "tomato", null, 40.7, -74.0)
                }
            }
        }
    }
}
