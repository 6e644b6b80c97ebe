import QtQuick
import Meridale

// A daylight-time group's tile, set off from the others by an outline in the tertiary colour.
TazelWell {
    id: frame
    property var result
    property var colors: Theme.colors
    property int mode: TazelWellSurface.InEffect
    signal chosen()

    themeMode: mode
    shape: TazelWellSurface.Superellipse
    radius: 19
    color: "transparent"
    borderColor: colors.tertiary
    borderWidth: 2
    action: function() { frame.chosen() }
    Accessible.name: !frame.result ? "" : [frame.result.title, frame.result.subtitle, frame.result.thirdLine, frame.result.timeText + " " + frame.result.dayPeriodText]
                     .filter(t => t && t.trim().length > 0).join(", ")
    implicitHeight: inner.implicitHeight + 6

    LocationResultTile {
        id: inner
        anchors { fill: parent; margins: 3 }
        result: frame.result
        mode: frame.mode
        onChosen: frame.chosen()
    }
}
