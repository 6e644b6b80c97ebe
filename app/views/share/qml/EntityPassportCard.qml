import QtQuick
import Meridale

// An entity's self-contained summary on its own sky: its read-only card and, with `showDetails`,
// rows for midnight, sunrise, high noon and sunset and a branding footer. It reads the store
// above it, or its own live one when there is none (as when rendered off screen).
Item {
    id: passport
    property var entity: null
    property bool showDetails: true
    property bool rounded: true
    property var visualDensity: ({horizontal: 0, vertical: 0})
    property var cardHeight: null
    property bool dark: Theme.dark
    // The rows under the card take the ink the sky behind them calls for, over a soft scrim
    // just strong enough where the sky alone does not let them read.
    readonly property var detailsInk: {
        // Read for the binding: the sky's hour and look, and where the rows lie over it.
        const settled = [sky.hour, sky.dark, sky.sunrise, sky.sunset, body.width, column.height,
                         details.y, details.height, details.visible, Theme.colors]
        return SkyInk.overSky(sky, [{item: details}])
    }
    readonly property var colors: detailsInk.colors || SkyInk.over(sky.dark)
    // A store handed in (a share sheet passes its opener's); else the one above, else its own.
    property TimeControlsStore givenStore: null
    readonly property TimeControlsStore store: givenStore ?? state.storeAbove(passport.parent) ?? own.store
    readonly property alias passportState: state

    implicitWidth: 360
    implicitHeight: column.height

    PassportState {
        id: state
        entity: passport.entity
        store: passport.store
    }
    EffectiveTimeControlsProvider { id: own }

    Item {
        id: body
        width: parent.width
        height: column.height
        clip: true

        CardSky {
            id: sky
            anchors.fill: parent
            hour: state.shownHour
            sunrise: state.sunriseHour
            noon: state.noonHour
            sunset: state.sunsetHour
            enforceMinHeight: false
            topLeftRadius: passport.rounded ? 20 : 0
            topRightRadius: passport.rounded ? 20 : 0
            bottomRightRadius: passport.rounded ? 20 : 0
            bottomLeftRadius: passport.rounded ? 20 : 0
        }

        // Full strength from 14 px in, where the rows start (16 px).
        InkScrim {
            x: 4
            y: column.y + details.y + 4
            width: details.width - 8
            height: details.height - 8
            feather: 10
            color: passport.detailsInk.scrimColor || "black"
            opacity: passport.detailsInk.scrim || 0
            visible: details.visible && opacity > 0
        }

        Column {
            id: column
            width: parent.width

            EntityCard {
                width: parent.width
                entity: passport.entity
                store: passport.store
                dark: passport.dark
                sliderSlid: function() {}
                bodyHeight: passport.cardHeight === null ? 130 : passport.cardHeight
                sliderHeight: 70
                topWavePadding: 0
                bottomWavePadding: 8
                hideTimeDifference: true
                showSky: false
                rounded: true
                borderRadius: 16
                margin: ({left: 0, top: 0, right: 0, bottom: 0})
                horizontalPadding: 16
                visualDensity: passport.visualDensity
                // Its texts read over the passport's sky, not its own hidden one.
                inkSky: sky
                readOnly: true
                showSolarEvents: true
                enableContextMenu: true
            }

            Column {
                id: details
                objectName: "passportDetails"
                visible: passport.showDetails
                width: parent.width
                padding: 16
                spacing: 10

                Repeater {
                    model: passport.showDetails ? state.events : []
                    delegate: Column {
                        width: parent.width - 32
                        spacing: 10
                        Rectangle {
                            visible: index === 1
                            width: parent.width
                            height: 1
                            color: Qt.rgba(passport.colors.onSurface.r, passport.colors.onSurface.g,
                                           passport.colors.onSurface.b, 0.15)
                        }
                        EntityPassportEventTile {
                            width: parent.width
                            label: modelData.label
                            icon: modelData.icon
                            time: modelData.time
                            last: modelData.last
                            next: modelData.next
                            color: passport.colors.onSurface
                        }
                    }
                }
                Rectangle {
                    width: parent.width - 32
                    height: 1
                    color: Qt.rgba(passport.colors.onSurface.r, passport.colors.onSurface.g,
                                   passport.colors.onSurface.b, 0.15)
                }
                EntityPassportBrandingTile {
                    width: parent.width - 32
                    color: passport.colors.onSurface
                    webAddress: state.webAddress
                }
            }
        }
    }
}
