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
    // The rows over the sky take the ink the sky behind them calls for.
    readonly property var colors: SkyInk.over(sky.dark)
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
                readOnly: true
                showSolarEvents: true
                enableContextMenu: true
            }

            Column {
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
