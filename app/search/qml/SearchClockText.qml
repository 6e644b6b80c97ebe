import QtQuick
import Meridale

// The live time of a result: hours and minutes, then the seconds and the day period in the
// small suffix size. The texts come from the result, which follows the wall clock.
Row {
    id: clock
    property var result
    property color foreground: "white"
    property real suffixSize: 10

    Text {
        id: main
        text: clock.result ? clock.result.timeText : ""
        color: clock.foreground
        font.family: Theme.fontFamily
        font.pixelSize: 22
        style: Text.Raised
        styleColor: "#33000000"
    }
    Text {
        anchors.baseline: main.baseline
        visible: text !== ""
        text: clock.result ? clock.result.secondsText + clock.result.dayPeriodText : ""
        color: clock.foreground
        font.family: Theme.fontFamily
        font.pixelSize: clock.suffixSize
    }
}
