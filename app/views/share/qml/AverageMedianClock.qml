import QtQuick
import Meridale

// The group's average or median time (whichever the tag-group cards show) as a large clock with
// its date, marked when it falls on another day than the viewer's.
Item {
    id: groupClock
    property date average
    property date median
    property string timeZone: ""
    property color onSurface: Theme.colors.onSurface
    // The strength the time and the date are written at in onSurface (another day's date is
    // written whole in highlightColor, on highlightFill at half strength).
    readonly property real inkAlpha: 0.85
    property color highlightColor: Theme.colors.tertiary
    property color highlightFill: Theme.colors.tertiaryContainer
    // The veil under the clock where its ink alone does not read over what lies behind.
    property color scrimColor: "black"
    property real scrim: 0
    readonly property string mode: SettingsContext.tagClockMode === "median" ? "median" : "average"
    readonly property alias clock: clock

    implicitWidth: clock.implicitWidth + 16
    implicitHeight: clock.implicitHeight

    // At full strength from 2 px around the time and the date, fading out over 6 more.
    InkScrim {
        id: clockScrim
        objectName: "groupClockScrim"
        anchors.fill: clock
        anchors.margins: -8
        feather: 6
        color: groupClock.scrimColor
        opacity: groupClock.scrim
        visible: opacity > 0
    }
    ClockWidget {
        id: clock
        anchors.right: parent.right
        anchors.rightMargin: 8
        alignment: Qt.AlignRight
        timeZone: groupClock.timeZone
        fixedTime: groupClock.mode === "average" ? groupClock.average : groupClock.median
        color: Qt.rgba(groupClock.onSurface.r, groupClock.onSurface.g, groupClock.onSurface.b,
                       groupClock.onSurface.a * groupClock.inkAlpha)
        fontSize: 32
        dateColor: color
        dateSize: 12
        dateWeight: Font.Normal
        suffixSize: 24
        showDate: true
        markOtherDay: true
        highlightColor: groupClock.highlightColor
        highlightFill: groupClock.highlightFill
    }
}
