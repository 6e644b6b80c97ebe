import QtQuick
import Meridale

// The ink of a result's texts over its sky. Where the sky lets every text read as drawn (white,
// or the dark ink over a pale sky, each secondary line at its own strength), they keep that;
// else each is written at full strength in the ink that reads there, over a scrim of
// `scrimColor` at `scrim` just strong enough. `texts` lists {item, large, alpha, tintRole,
// tintAlpha} as SkyInk.overSky takes them; `settled` names what moves the texts over the sky.
QtObject {
    id: ink
    property Item sky: null
    property var texts: []
    property var settled: null

    readonly property var choice: {
        // Not yet laid out: nothing to choose from.
        if (!ink.sky || ink.sky.width <= 0 || ink.sky.height <= 0)
            return {lightInk: true, faded: true, scrim: 0, scrimColor: "black", colors: null}
        // Read for the binding: the sky's hour and look, and the texts' places.
        const read = [ink.sky.hour, ink.sky.dark, ink.settled, Theme.colors]
        const asDrawn = SkyInk.overSky(ink.sky, ink.texts)
        if (asDrawn.scrim === 0) return Object.assign({faded: true}, asDrawn)
        const full = SkyInk.overSky(ink.sky, ink.texts.map(t => Object.assign({}, t, {alpha: 1})))
        return Object.assign({faded: false}, full)
    }
    // White as drawn over dark skies; the light theme's text colour over pale ones.
    readonly property color color: choice.lightInk || !choice.colors ? "white" : choice.colors.onSurface
    readonly property bool faded: choice.faded
    readonly property real scrim: choice.scrim || 0
    readonly property color scrimColor: choice.scrimColor || "black"

    // The ink at `alpha` where the texts keep their strengths, else at full strength.
    function at(alpha) {
        const a = ink.faded ? alpha : 1
        return Qt.rgba(ink.color.r, ink.color.g, ink.color.b, a)
    }
}
