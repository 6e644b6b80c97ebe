import QtQuick
import Meridale

// The entity card in its states: live, pinned by its own slider (the selector) and pinned by
// another card, compact density, read-only without the difference, only the clock, a trailing
// view instead of the clock; avatars; the date-time picker.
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
    component Card: EntityCard {
        width: 360
        dark: page.dark
        margin: ({left: 0, top: 4, right: 0, bottom: 4})
        sliderSlid: function() {}
    }

    Column {
        id: content
        x: 16
        y: 16
        spacing: 8
        Text {
            text: "Entity card (" + (page.dark ? "dark" : "light") + ")"
            color: page.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }
        Row {
            spacing: 16
            Column {
                Caption { text: "live" }
                EffectiveTimeControlsProvider {
                    width: 360; height: live.height
                    Column {
                        id: live
                        Card {
                            entity: page.entity("a", "Asia/Kolkata", "Priya", "basil", "holiday", 28.6, 77.2)
                            shadows: [{color: "#66000000", x: 0, y: 3, blur: 8, spread: 0}]
                        }
                        Card { entity: page.entity("b", "America/New_York", "Sam", "tomato", null, 40.7, -74.0) }
                        Card { entity: page.entity("c", "Europe/Berlin", null, null, null, 52.5, 13.4) }
                    }
                }
            }
            Column {
                Caption { text: "pinned by the first card (0.75 of its day)" }
                EffectiveTimeControlsProvider {
                    width: 360; height: pinned.height
                    Column {
                        id: pinned
                        Card {
                            id: focal
                            entity: page.entity("d", "Asia/Tokyo", "Aiko", "lavender", "face2", 35.7, 139.7)
                            Component.onCompleted: cardState.slideEnded(0.75)
                        }
                        Card { entity: page.entity("e", "Europe/Paris", "Pierre", "graphite", null, 48.9, 2.35) }
                        Card { entity: page.entity("f", "Pacific/Auckland", "Kiri", "banana", null, -36.8, 174.8) }
                    }
                }
            }
            Column {
                spacing: 4
                Caption { text: "compact; read-only; clock only; trailing" }
                EffectiveTimeControlsProvider {
                    width: 360; height: others.height
                    Column {
                        id: others
                        Card {
                            entity: page.entity("g", "America/Los_Angeles", "Compact Carla", "flamingo", "work", 34.0, -118.2)
                            visualDensity: -2
                        }
                        Card {
                            entity: page.entity("h", "Europe/London", "Passport", "peacock", "travel", 51.5, -0.1)
                            readOnly: true; hideTimeDifference: true; bodyHeight: 130; sliderHeight: 70
                        }
                        Card {
                            entity: page.entity("i", "Australia/Sydney", "Hidden title", null, null, -33.9, 151.2)
                            hideTitle: true; rounded: false
                        }
                        Card {
                            entity: page.entity("j", "America/Sao_Paulo", "Reordering", "sage", null, -23.5, -46.6)
                            trailing: Component {
                                TazelIcon { name: "drag_handle"; color: page.colors.onSurface; opacity: 0.85 }
                            }
                        }
                    }
                }
            }
            Column {
                Caption { text: "far north and south, live; then pinned at 02:00 and 12:00" }
                EffectiveTimeControlsProvider {
                    width: 360; height: polar.height
                    Column {
                        id: polar
                        Card { entity: page.entity("k", "Atlantic/Reykjavik", "Reykjavik", "peacock", null, 64.15, -21.94) }
                        Card { entity: page.entity("l", "America/Anchorage", "Fairbanks", "banana", null, 64.84, -147.72) }
                        Card { entity: page.entity("m", "Europe/Oslo", "Tromsø", "lavender", null, 69.65, 18.96) }
                        Card { entity: page.entity("n", "Antarctica/McMurdo", "McMurdo", "sage", null, -77.85, 166.67) }
                    }
                }
                EffectiveTimeControlsProvider {
                    width: 360; height: night.height
                    Column {
                        id: night
                        Card {
                            entity: page.entity("o", "Asia/Tokyo", "Night in Tokyo", "grape", null, 35.7, 139.7)
                            Component.onCompleted: cardState.slideEnded(2 / 24)
                        }
                    }
                }
                EffectiveTimeControlsProvider {
                    width: 360; height: day.height
                    Column {
                        id: day
                        Card {
                            entity: page.entity("p", "Asia/Tokyo", "Noon in Tokyo", "tomato", null, 35.7, 139.7)
                            Component.onCompleted: cardState.slideEnded(0.5)
                        }
                    }
                }
            }
            Column {
                spacing: 8
                Caption { text: "avatars" }
                Row {
                    spacing: 8
                    Repeater {
                        model: ["tomato", "basil", "peacock", "banana", "grape", "graphite", "none"]
                        EntityAvatar {
                            required property string modelData
                            size: 16
                            glyph: Theme.entityIconGlyph(null, modelData)
                            discTop: modelData === "none" ? "white" : Qt.lighter(Theme.entityColor(modelData), 1.3)
                            discBottom: modelData === "none" ? "#bfffffff"
                                        : Qt.rgba(Theme.entityColor(modelData).r, Theme.entityColor(modelData).g,
                                                  Theme.entityColor(modelData).b, 0.75)
                            iconColor: Theme.contrastingColor(modelData === "none" ? "white" : Theme.entityColor(modelData))
                        }
                    }
                    EntityAvatar { size: 16; photoUrl: "qt/qml/Gallery/mapped.svg" }
                    EntityAvatar { size: 6; glyph: Theme.entityIconGlyph("birthday", null); discTop: "#ffd54f"; iconColor: "black" }
                }
                Caption { text: "date-time picker" }
                Rectangle {
                    width: 400
                    height: pickerItem.implicitHeight
                    radius: 24
                    color: page.colors.surfaceContainerLow
                    TazelDateTimePicker {
                        id: pickerItem
                        width: 400
                        dark: page.dark
                        initialDateTime: ({year: 2025, month: 3, day: 7, hour: 9, minute: 15})
                    }
                }
            }
        }
    }
}
