import QtQuick
import Meridale

// A place's live time: hours and minutes with the seconds and the day period in the suffix
// size, and optionally the date under it, highlighted when that day differs from the viewer's.
// Follows the wall clock unless it has a fixed time. As wide as its widest line, the lines
// one under the other.
Item {
    id: clock
    // Qt.AlignLeft, Qt.AlignHCenter or Qt.AlignRight: the lines and the date's text.
    property int alignment: Qt.AlignLeft
    property alias timeZone: clockState.timeZone
    property alias fixedTime: clockState.fixedTime
    property alias showDate: clockState.showDate
    property alias markOtherDay: clockState.markOtherDay
    property color color: "white"
    property real fontSize: 32
    property int fontWeight: Font.Normal
    property color dateColor: color
    property real dateSize: 12
    property int dateWeight: Font.Normal
    property real suffixSize: 10
    property color highlightColor: Theme.colors.tertiary
    property color highlightFill: Theme.colors.tertiaryContainer
    readonly property alias clockState: clockState
    readonly property bool otherDay: clockState.otherDay
    // The date's line (on a tint of highlightFill at half strength on another day).
    readonly property alias dateItem: dateLine
    // The time, day period and date as a screen reader says them.
    readonly property alias spokenText: clockState.spokenText

    // Laid out by bindings on the lines' own widths, not by a positioner nor anchors: a new time
    // then resizes the clock at once, within the step that set it, and a line moves only where
    // its place changes (anchored, it went away and back until the clock took its new width).
    // Whether the date's line is there (while the clock itself may be hidden).
    readonly property bool dated: clockState.dateText !== ""
    implicitWidth: Math.max(timeLine.width, dated ? dateRow.width : 0)
    implicitHeight: timeLine.height + (dated ? dateRow.height : 0)
    // Where a line of `lineWidth` lies for the alignment, in a clock as wide as its widest line;
    // centred as an anchor centres it (the half of an odd whole width rounded up), to the pixel.
    function lineX(lineWidth, widest) {
        if (clock.alignment === Qt.AlignRight) return widest - lineWidth
        if (clock.alignment !== Qt.AlignHCenter) return 0
        const half = (w) => Math.trunc(w) % 2 ? (w + 1) / 2 : w / 2
        return half(widest) - half(lineWidth)
    }

    ShadowedText {
        id: timeLine
        // Its width and height are its implicit ones, without a binding to work out at each new
        // time.
        x: clock.lineX(width, Math.max(width, clock.dated ? dateRow.width : 0))
        text: clockState.timeText
        suffix: clockState.suffixText
        fontSize: clock.fontSize
        suffixSize: clock.suffixSize
        fontWeight: clock.fontWeight
        fontFamily: Theme.fontFamily
        color: clock.color
        shadowLayers: 3
    }
    Item {
        id: dateRow
        visible: clock.dated
        x: clock.lineX(width, Math.max(timeLine.width, width))
        y: timeLine.height
        // Another day: a top margin of 2, sides of 4 and a tinted box.
        property real mark: clockState.otherDay ? 1 : 0
        Behavior on mark { NumberAnimation { duration: 350; easing.type: Easing.OutQuart } }
        width: dateLine.implicitWidth + 8 * mark
        height: dateLine.implicitHeight + 2 * mark
        Rectangle {
            y: 2 * dateRow.mark
            width: parent.width
            height: dateLine.implicitHeight
            radius: 4
            color: Qt.rgba(clock.highlightFill.r, clock.highlightFill.g, clock.highlightFill.b,
                           0.5 * dateRow.mark)
            ShadowedText {
                id: dateLine
                x: 4 * dateRow.mark
                text: clockState.dateText
                fontSize: clock.dateSize
                fontWeight: clock.dateWeight
                fontFamily: Theme.fontFamily
                color: clockState.otherDay ? clock.highlightColor : clock.dateColor
                shadowLayers: 2
            }
        }
    }

    // Last: its bindings are set before the lines', so they read its texts in their first pass.
    ClockWidgetState { id: clockState; item: clock }
}
