import QtQuick
import Meridale

// The top band of an entity card: avatar, place and name with the difference chip on the start
// side; the live clock with its date (or `trailing`) on the end side. A tap on the name opens
// the details, a tap on the clock the date-time picker, unless read-only.
Item {
    id: header
    required property EntityCardState cardState
    property Component trailing: null
    property bool hideTimeDifference: false
    property bool hideTitle: false
    property bool readOnly: false
    property bool dark: Theme.dark
    // Whether the card's sky is dark behind the texts; they take the ink it calls for.
    property bool skyDark: false
    readonly property var colors: SkyInk.over(skyDark)
    // The sky behind the texts (the card's own, or the page's where the card shows none): the
    // names and the clock each take the ink it calls for there, over a soft scrim where the sky
    // alone does not let them read.
    property Item sky: null
    // The card's slider, drawn over the sky under the texts: its sun and day line count too.
    property Item slider: null
    // The card's slider label and the scrim it may lie on (null: none). Where that scrim meets
    // the names' or the clock's, the label's ink is chosen with theirs: scrims of one colour may
    // overlap, scrims of the two colours would spoil each other's texts.
    property Item eventLabel: null
    property Item eventLabelScrim: null
    readonly property string eventLabelJoins: {
        if (!eventLabel || !eventLabel.visible || !eventLabelScrim) return ""
        // Read for the binding: where the label's scrim and the header lie.
        const settled = [eventLabelScrim.x, eventLabelScrim.y, eventLabelScrim.width,
                         eventLabelScrim.height, header.y]
        const label = eventLabelScrim.mapToItem(header, 0, 0, eventLabelScrim.width,
                                                eventLabelScrim.height)
        // Each scrim lies in its area and the area in the header, none of them scaled nor turned:
        // their places add up. Only what they read moves this (a scrub resizes the names' area,
        // which moves none of its scrim).
        const meets = (area, scrim) => {
            const x = area.x + scrim.x
            const y = area.y + scrim.y
            return x < label.x + label.width && label.x < x + scrim.width
                && y < label.y + label.height && label.y < y + scrim.height
        }
        if (nameArea.visible && meets(nameArea, nameScrim)) return "name"
        if (clock.visible && meets(clockArea, clockScrim)) return "clock"
        return ""
    }
    // Each chosen once a frame, for where the sky, the slider and the texts end up.
    readonly property alias nameInk: nameInk
    readonly property alias clockInk: clockInk
    readonly property var nameColors: nameInk.colors || header.colors
    readonly property var clockColors: clockInk.colors || header.colors
    InkOverSky {
        id: nameInk
        sky: header.sky
        slider: header.slider
        texts: [{item: subtitle, large: false},
                {item: title, large: title.font.pixelSize >= 24},
                {item: chip, large: false, fill: header.cardState.chipColor},
                {item: header.eventLabel, whileJoined: true}]
        joined: header.eventLabelJoins === "name"
    }
    // The date of another day lies on a tint: its ink is the one that reads over that.
    InkOverSky {
        id: clockInk
        sky: header.sky
        slider: header.slider
        texts: [{item: clock, large: false},
                {item: clock.dateItem, large: false,
                 tintRole: clock.otherDay ? "tertiaryContainer" : "", tintAlpha: 0.5},
                {item: header.eventLabel, whileJoined: true}]
        joined: header.eventLabelJoins === "clock"
    }
    // A scrim reaches this far past the texts, fading out over its last scrimFeather: within the
    // card's 10 px padding.
    readonly property real scrimFeather: 8
    readonly property real scrimReach: scrimFeather + 2
    readonly property bool interactive: !readOnly
    readonly property alias clock: clock
    readonly property real trailingWidth: trailingLoader.item ? trailingLoader.item.implicitWidth : 0
    // The clock as a screen reader says it: time, day period and date.
    readonly property alias spokenTime: clock.spokenText
    // Where the card's slider begins, in the header's coordinates: the name's and the clock's
    // taps stop there, so a press on the slider drags it; the card hands the slider's clicks
    // back through tapAt.
    property real tapBottom: height
    signal viewDetailsTapped()
    signal clockTapped()

    // A click the slider let through at (x, y): the name's or the clock's tap when it lies on
    // one. True when it did.
    function tapAt(x, y) {
        if (!header.interactive) return false
        if (nameArea.visible && nameArea.contains(nameArea.mapFromItem(header, x, y))) {
            header.viewDetailsTapped()
            return true
        }
        if (!header.trailing && clockArea.contains(clockArea.mapFromItem(header, x, y))) {
            header.clockTapped()
            return true
        }
        return false
    }

    readonly property color onSurface: colors.onSurface
    // Right to left, the name is at the right edge and the clock at the left.
    readonly property bool mirrored: LayoutMirroring.enabled
    implicitHeight: Math.max(hideTitle ? 0 : nameArea.y + nameArea.height,
                             clockArea.y + clockArea.height)

    HoverHandler { cursorShape: header.interactive ? Qt.PointingHandCursor : Qt.ArrowCursor }

    Item {
        id: nameArea
        visible: !header.hideTitle
        // From its start (anchored, mirrored as the layout) to 8 before the clock's area, and
        // no narrower than nothing: in a header narrower than the name's start, the clock and 8,
        // the two ends cross.
        anchors.left: parent.left
        anchors.leftMargin: header.cardState.nameStart
        width: Math.max(0, (header.mirrored ? header.width - clockArea.x - clockArea.width : clockArea.x)
                           - header.cardState.nameStart - 8)
        y: header.cardState.nameTop
        height: nameRow.height

        // Around the lines actually written, not the column's whole width.
        InkScrim {
            id: nameScrim
            readonly property real inked: Math.min(nameColumn.width, Math.max(subtitle.visible ? subtitle.contentWidth : 0,
                                                                              title.contentWidth,
                                                                              chip.visible ? chip.width : 0))
            readonly property real start: header.mirrored ? nameRow.x : avatar.width + nameRow.spacing
            x: (header.mirrored ? start + nameColumn.width - inked : start) - header.scrimReach
            y: nameColumn.y - header.scrimReach
            width: inked + 2 * header.scrimReach
            height: nameColumn.height + 2 * header.scrimReach
            feather: header.scrimFeather
            color: header.nameInk.scrimColor
            opacity: header.nameInk.scrim
            visible: opacity > 0
        }

        Row {
            id: nameRow
            // At the area's start: the column may be narrower than the room the area leaves it.
            x: header.mirrored ? nameArea.width - width : 0
            spacing: 10
            EntityAvatar {
                id: avatar
                anchors.verticalCenter: parent.verticalCenter
                size: header.cardState.avatarSize
                photoUrl: header.cardState.photoUrl
                glyph: header.cardState.iconGlyph
                iconColor: header.cardState.iconColor
                discTop: header.cardState.discTop
                discBottom: header.cardState.discBottom
            }
            Column {
                id: nameColumn
                anchors.verticalCenter: parent.verticalCenter
                // As wide as its widest line, up to the room the clock leaves: the room follows
                // the clock's width, which a scrub changes at every step, and a column of lines
                // that fit then keeps its width. Each line is as wide as its text, up to the
                // column's width: a line that fits is neither laid out again nor moved. The ink
                // is chosen over this box, which is where the line's letters lie.
                readonly property real linesWidth: Math.max(subtitle.visible ? subtitle.implicitWidth : 0,
                                                            title.implicitWidth,
                                                            chip.visible ? chip.width : 0)
                width: Math.min(nameArea.width - avatar.width - 10, linesWidth)
                // The place and the name, each laid out as a Text of one line and shown as a
                // picture of its letters, laid over the sky as the clock's lines are: over a sky
                // that changes at every step of a scrub, a Text drew its letters again each time.
                TextLine {
                    id: subtitle
                    visible: text !== ""
                    x: header.mirrored ? parent.width - width : 0
                    width: Math.min(implicitWidth, parent.width)
                    mirrored: header.mirrored
                    text: header.cardState.subtitleText
                    color: header.nameColors.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: header.cardState.subtitleSize
                }
                Item { width: 1; height: 4; visible: subtitle.visible }
                TextLine {
                    id: title
                    x: header.mirrored ? parent.width - width : 0
                    width: Math.min(implicitWidth, parent.width)
                    mirrored: header.mirrored
                    text: header.cardState.titleText
                    color: header.nameColors.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: header.cardState.titleSize
                    font.weight: Font.Medium
                    font.letterSpacing: -0.2
                }
                Item { width: 1; height: 6; visible: chip.visible }
                ChipLabel {
                    id: chip
                    objectName: "differenceChip"
                    x: header.mirrored ? parent.width - width : 0
                    visible: !header.hideTimeDifference
                    text: header.cardState.chipText
                    fill: header.cardState.chipColor
                    textColor: header.nameInk.inks.length > 2 ? header.nameInk.inks[2] : header.nameColors.onSurface
                    fontFamily: Theme.fontFamily
                    fontSize: header.cardState.chipTextSize
                }
            }
        }
        Item {
            anchors.left: parent.left
            anchors.right: parent.right
            height: Math.max(0, Math.min(parent.height, header.tapBottom - parent.y))
            TapHandler {
                enabled: header.interactive
                onTapped: header.viewDetailsTapped()
            }
        }
    }

    Item {
        id: clockArea
        objectName: "clockArea"
        // At the header's end (mirrored as the layout), by an anchor: its width changes at each
        // step of a scrub.
        anchors.right: parent.right
        anchors.rightMargin: header.cardState.clockEnd
        y: header.cardState.clockTop
        width: Math.max(clock.opacity > 0 ? clock.width : 0, header.trailingWidth)
        height: Math.max(clock.opacity > 0 ? clock.height : 0,
                         trailingLoader.item ? trailingLoader.item.implicitHeight : 0)

        InkScrim {
            id: clockScrim
            anchors.fill: clock
            anchors.margins: -header.scrimReach
            feather: header.scrimFeather
            color: header.clockInk.scrimColor
            opacity: header.clockInk.scrim * (1 - trailingLoader.opacity)
            visible: opacity > 0
        }

        ClockWidget {
            id: clock
            // At the area's end, as an anchor there would place it, but worked out from the
            // widths the area is the larger of: anchored, each new clock text moved the clock
            // (and its scrim) away and back until the area took its new width.
            // Shown without a trailing item, the clock is the area's width: its own width is then
            // not read, and a new one sets nothing off here.
            x: LayoutMirroring.enabled || (opacity > 0 && header.trailingWidth === 0)
               ? 0 : Math.max(opacity > 0 ? width : 0, header.trailingWidth) - width
            anchors.verticalCenter: parent.verticalCenter
            alignment: Qt.AlignRight
            timeZone: header.cardState.zoneName
            fixedTime: header.cardState.fixedTime
            showDate: true
            markOtherDay: header.interactive
            color: header.clockColors.onSurface
            dateColor: color
            fontSize: header.cardState.clockSize
            dateSize: header.cardState.dateSize
            suffixSize: header.cardState.suffixSize
            highlightColor: header.clockInk.inks.length > 1 ? header.clockInk.inks[1] : header.clockColors.onSurface
            highlightFill: header.clockColors.tertiaryContainer
            opacity: header.trailing ? 0 : 1
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 350; easing.type: header.trailing ? Easing.InQuart : Easing.OutQuart } }
            Component.onCompleted: header.cardState.attachClock(clockState)
            Connections {
                target: header.cardState
                function onChanged() { header.cardState.attachClock(clock.clockState) }
            }
        }
        Loader {
            id: trailingLoader
            // Empty, it stays where it is while the clock's width moves the area's end.
            anchors.right: item ? parent.right : undefined
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: header.trailing
            opacity: header.trailing ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 350; easing.type: Easing.OutQuart } }
        }
        Item {
            anchors.left: parent.left
            anchors.right: parent.right
            height: Math.max(0, Math.min(parent.height, header.tapBottom - parent.y))
            TapHandler {
                enabled: header.interactive && !header.trailing
                onTapped: header.clockTapped()
            }
        }
    }
}
