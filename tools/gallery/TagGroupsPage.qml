import QtQuick
import Meridale

// Tag groups: the home row of tags (the second page with "Work" chosen) and the group cards of
// one tag, of two tags (the badge's bubble) and of a tag nobody carries (the viewer alone).
Rectangle {
    id: page
    property bool dark: false
    readonly property var colors: dark ? Theme.darkColors : Theme.lightColors
    width: content.width + 32
    height: content.height + 32
    color: colors.surface

    function entity(id, zone, name, colorKey, iconKey) {
        return {id: id, owner: "u", roles: {u: "owner"}, name: name, colorKey: colorKey,
                iconKey: iconKey, userLocation: {type: "timezone", timezone: zone}}
    }
    readonly property var people: [
        entity("a", "Asia/Tokyo", "Tokyo office", "lavender", "work"),
        entity("b", "Europe/Lisbon", "Mum", "basil", "face2"),
        entity("c", "America/New_York", "Sam", "tangerine", "face3"),
        entity("d", "Asia/Kolkata", "Priya", "flamingo", "face4"),
        entity("g", "Africa/Lagos", "Lagos team", "peacock", "groups")
    ]
    readonly property var tagMap: ({a: ["Work"], c: ["Work", "Family"], g: ["Work"], b: ["Family"]})
    readonly property var me: entity("me", "Europe/Berlin", "Me", "blueberry", "face1")

    component Caption: Text {
        color: page.colors.onSurface
        font.family: Theme.fontFamily
        font.pixelSize: 12
    }

    // The sample user's home store, for the tag row.
    HomeVisit {
        id: home
        Component.onCompleted: if (page.dark) homeStore.toggleTag("Work")
    }

    Column {
        id: content
        x: 16
        y: 16
        spacing: 8
        Text {
            text: "Tag groups (" + (page.dark ? "dark" : "light") + ")"
            color: page.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }
        Caption { text: "the home row of tags" + (page.dark ? ", Work chosen" : "") }
        TagsView { width: 400; store: home.homeStore; colors: page.colors }
        EffectiveTimeControlsProvider {
            width: 400
            height: cards.height
            Column {
                id: cards
                width: 400
                spacing: 8
                Caption { text: "one tag: three members and the viewer" }
                FullBulkTagEntityCard {
                    width: 400; dark: page.dark
                    tags: ["Work"]; entities: page.people; tagsByEntity: page.tagMap; viewer: page.me
                    store: parent.parent.store
                }
                Caption { text: "two tags" }
                FullBulkTagEntityCard {
                    width: 400; dark: page.dark
                    tags: ["Work", "Family"]; entities: page.people; tagsByEntity: page.tagMap; viewer: page.me
                    store: parent.parent.store
                }
                Caption { text: "a tag nobody carries: the viewer alone" }
                FullBulkTagEntityCard {
                    width: 400; dark: page.dark
                    tags: ["gym"]; entities: page.people; tagsByEntity: page.tagMap; viewer: page.me
                    store: parent.parent.store
                }
            }
        }
    }
}
