import QtQuick
import Meridale

// Sharing: a tag group's passport (four members and the user, so five member rows) and the two
// share sheets as they open over a page.
Rectangle {
    id: page
    property bool dark: false
    readonly property var colors: dark ? Theme.darkColors : Theme.lightColors
    width: content.width + 32
    height: content.height + 32
    color: colors.surface

    function entity(id, zone, name, colorKey, iconKey, lat, lon) {
        return {id: id, owner: "u", roles: {u: "owner"}, name: name, colorKey: colorKey,
                iconKey: iconKey,
                userLocation: {type: "timezone", timezone: zone, latitude: lat === undefined ? null : lat,
                               longitude: lon === undefined ? null : lon}}
    }
    readonly property var group: [
        entity("a", "Asia/Tokyo", "Tokyo office", "lavender", "work"),
        entity("c", "America/New_York", "Sam", "tangerine", "face3"),
        entity("d", "Asia/Kolkata", "Priya", "flamingo", "face4"),
        entity("g", "Africa/Lagos", "Lagos team", "peacock", "groups")
    ]
    readonly property var me: entity("me", "Europe/Berlin", "Me", "blueberry", "face1")

    component Caption: Text {
        color: page.colors.onSurface
        font.family: Theme.fontFamily
        font.pixelSize: 12
    }
    component SheetFrame: Rectangle {
        width: 420
        height: 760
        radius: 16
        color: page.colors.surfaceContainerLow
        clip: true
    }

    Column {
        id: content
        x: 16
        y: 16
        spacing: 8
        Text {
            text: "Sharing (" + (page.dark ? "dark" : "light") + ")"
            color: page.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }
        Row {
            spacing: 16
            Column {
                spacing: 8
                Caption { text: "group passport: #work, four members and the user" }
                BulkEntityTagPassportCard {
                    width: 460
                    dark: page.dark
                    tags: ["work"]
                    entities: page.group
                    viewer: page.me
                }
            }
            Column {
                spacing: 8
                Caption { text: "entity share sheet" }
                SheetFrame {
                    ShareEntitySheet {
                        anchors.fill: parent
                        colors: page.colors
                        themeMode: page.dark ? TazelWellSurface.Dark : TazelWellSurface.Light
                        entity: page.entity("p1", "Europe/Lisbon", "Rita", "basil", "holiday", 38.72, -9.14)
                    }
                }
            }
            Column {
                spacing: 8
                Caption { text: "tag-group share sheet" }
                SheetFrame {
                    ShareBulkEntityTagSheet {
                        anchors.fill: parent
                        colors: page.colors
                        themeMode: page.dark ? TazelWellSurface.Dark : TazelWellSurface.Light
                        tags: ["work", "family"]
                        entities: page.group.slice(0, 2)
                    }
                }
            }
        }
    }
}
