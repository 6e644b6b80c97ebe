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
    readonly property string mode: SettingsContext.tagClockMode === "median" ? "median" : "average"
    readonly property alias clock: clock

    implicitWidth: clock.implicitWidth + 16
    implicitHeight: clock.implicitHeight

    ClockWidget {
        id: clock
        anchors.right: parent.right
        anchors.rightMargin: 8
        alignment: Qt.AlignRight
        timeZone: groupClock.timeZone
        fixedTime: groupClock.mode === "average" ? groupClock.average : groupClock.median
        color: Qt.rgba(groupClock.onSurface.r, groupClock.onSurface.g, groupClock.onSurface.b, 0.85)
        fontSize: 32
        dateColor: color
        dateSize: 12
        dateWeight: Font.Normal
        suffixSize: 24
        showDate: true
        markOtherDay: true
    }
}
