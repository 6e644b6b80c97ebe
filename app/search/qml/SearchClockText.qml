import QtQuick
import Meridale

// The live time of a result: the cards' live clock in the result's place, hours and minutes
// with the seconds and the day period in the small suffix size; it follows the wall clock and
// the preferences by itself.
ClockWidget {
    id: clock
    property var result
    property color foreground: "white"

    alignment: Qt.AlignLeft
    color: foreground
    fontSize: 22
    suffixSize: 10
    showDate: false
    markOtherDay: true

    SearchClockZone {
        result: clock.result
        clock: clock.clockState
    }
}
