import QtQuick
import Meridale

// The ink of a group slider's average and median letters, chosen from the sky behind each and
// what the slider draws over it beneath them (the dots' glow, the horizon and the night line),
// over a soft scrim just strong enough where neither ink reads on the sky alone. Placed over the
// sky and under the slider, among the slider's siblings or with the slider's place given as
// `origin`; the slider writes its letters in `color`.
Item {
    id: markerInk
    property Item skyBehind: null
    property Item groupSlider: null
    property point origin: groupSlider ? Qt.point(groupSlider.x, groupSlider.y) : Qt.point(0, 0)
    readonly property var markers: groupSlider ? groupSlider.markers : []
    readonly property bool shown: skyBehind !== null && markers.length > 0
    // Chosen once a frame, for where the sky and the letters end up: a scrub's step moves the
    // sky's hour and the letters one after the other.
    InkOverSky {
        id: ink
        active: markerInk.shown
        sky: markerInk.skyBehind
        texts: {
            const texts = []
            const areas = [first, second]
            const markers = markerInk.markers
            for (let i = 0; i < Math.min(markers.length, areas.length); ++i) {
                texts.push({item: areas[i]})
                const tints = markers[i].tints
                for (let t = 0; t < tints.length; ++t) texts.push({item: areas[i], fill: tints[t]})
            }
            return texts
        }
    }
    readonly property var chosen: shown && ink.colors ? ink : null
    readonly property color color: chosen ? chosen.colors.onSurface : Qt.rgba(1, 1, 1, 0.8)

    component MarkerArea: Item {
        required property int index
        readonly property var marker: index < markerInk.markers.length ? markerInk.markers[index]
                                                                       : null
        x: markerInk.origin.x + (marker ? marker.x : 0)
        y: markerInk.origin.y + (marker ? marker.y : 0)
        width: marker ? marker.width : 0
        height: marker ? marker.height : 0
        visible: marker !== null
    }
    component MarkerScrim: InkScrim {
        required property Item area
        // At full strength from 2 px around the letters, fading out over 6 more.
        x: area.x - 8
        y: area.y - 8
        width: area.width + 16
        height: area.height + 16
        feather: 6
        color: markerInk.chosen ? markerInk.chosen.scrimColor : "black"
        opacity: markerInk.chosen ? markerInk.chosen.scrim : 0
        visible: area.visible && opacity > 0
    }

    // Where the letters are written: the average's (or the joint one's), then the median's.
    MarkerArea { id: first; objectName: "markerArea0"; index: 0 }
    MarkerArea { id: second; objectName: "markerArea1"; index: 1 }
    MarkerScrim { objectName: "markerScrim0"; area: first }
    MarkerScrim { objectName: "markerScrim1"; area: second }
}
