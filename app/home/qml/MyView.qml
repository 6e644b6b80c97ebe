import QtQuick
import Meridale

// The user's own card at the bottom of the home page: no difference to itself, top corners
// rounded, its slider on the visit's shared time.
EntityCard {
    id: mine
    // Drawn to the window's edges: the ring lies inside, where the window does not cut it.
    focusRingGap: -6
    property HomeStore homeStore: null
    entity: homeStore ? homeStore.me : null
    bodyHeight: 110
    sliderHeight: 60
    topWavePadding: 0
    bottomWavePadding: 8
    hideTimeDifference: true
    borderRadius: ({topLeft: 24, topRight: 24, bottomRight: 0, bottomLeft: 0})
    margin: 0
    horizontalPadding: 14
    // It lies over the list's last rows.
    coversCards: true
    sliderSlid: function() { HomeActions.record("mySliderSlid") }
    customTimePicked: function() { HomeActions.record("myCustomTimePicked") }
    viewDetails: function() { HomeActions.viewDetails(mine, mine.entity, true) }
}
