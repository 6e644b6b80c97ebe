import QtQuick
import Meridale

// The card of one person or place: its sky, a header with avatar, names, difference and live
// clock, and a one-day sunlight slider along the bottom. Every card under one time controls
// store shows one instant; dragging a slider or picking a time pins it for all of them.
// The callbacks are functions (or null): sliderSlid after every slide and reset (and after a
// picked time when customTimePicked is null), customTimePicked, timePickerDismissed,
// viewDetails.
Item {
    id: card
    property var entity: null
    property var sliderSlid: null
    property var customTimePicked: null
    property var timePickerDismissed: null
    property var viewDetails: null
    // The card's height above its bottom padding, and the slider's before density.
    property real bodyHeight: 110
    property real sliderHeight: 65
    property real topWavePadding: 0
    property real bottomWavePadding: 8
    property bool hideTimeDifference: false
    property bool hideTitle: false
    property bool showSky: true
    property bool rounded: true
    // Drawn over other cards (home's own card over the list): those it hides wait until they show.
    property bool coversCards: false
    // A desktop has no bottom system inset: nothing to keep clear of.
    property bool bottomSafeArea: false
    // A number for every corner, or {topLeft, topRight, bottomRight, bottomLeft}.
    property var borderRadius: 16
    property Component trailing: null
    // Null: 16 on every side; a number, or {left, top, right, bottom}.
    property var margin: null
    property real horizontalPadding: 10
    property var visualDensity: null
    property bool readOnly: false
    property bool showSolarEvents: true
    property TimeControlsStore store: null
    property var title: null
    // Shadows of the card's shape: a list of {color, x, y, blur, spread}, or null.
    property var shadows: null
    property bool dark: Theme.dark
    // The sky the texts are read over: the card's own unless it shows none over another one.
    property Item inkSky: null
    // A secondary click or a long press opens "View details" and "Share" with a preview.
    property bool enableContextMenu: false
    readonly property alias cardState: cardState
    readonly property alias slider: slider
    readonly property alias header: header
    // The slider's solar-event label takes the ink the sky behind it calls for, over a soft
    // scrim where the sky alone does not let it read. Worked out only while the label shows
    // (the texts' table of skies keeps a scrub over it cheap).
    readonly property var eventLabelInk: {
        if (!eventLabelArea.visible) return null
        // Chosen with the header's texts whose scrim the label's meets.
        if (header.eventLabelJoins === "name") return header.nameInk
        if (header.eventLabelJoins === "clock") return header.clockInk
        return labelInk
    }
    InkOverSky {
        id: labelInk
        active: eventLabelArea.visible && header.eventLabelJoins === ""
        sky: card.inkSky || sky
        texts: [{item: eventLabelArea, large: false}]
    }

    implicitWidth: 360
    implicitHeight: cardState.cardHeight + cardState.outerTop + cardState.outerBottom

    // One focus stop for the whole card: Enter opens its details (its clock's picker where it has
    // none), the Menu key or Shift+F10 its menu, the arrows move the shared time as its slider
    // does, Escape or Home go back to now. A screen reader reads it as a list item.
    activeFocusOnTab: cardState.valid && (!card.readOnly || card.viewDetails !== null)
    Accessible.role: Accessible.ListItem
    // The empty parts left out; joined by hand, as a scrub's step sets it on every card.
    Accessible.name: {
        const title = cardState.titleText || "", place = cardState.subtitleText || ""
        const time = header.spokenTime || ""
        const named = title.length > 0 && place.length > 0 ? title + ", " + place : title + place
        return named.length > 0 && time.length > 0 ? named + ", " + time : named + time
    }
    Accessible.description: card.hideTimeDifference ? "" : cardState.chipText
    Accessible.focusable: activeFocusOnTab
    Keys.onPressed: (event) => {
        const plain = (event.modifiers & ~Qt.KeypadModifier) === Qt.NoModifier
        if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && event.modifiers & Qt.ShiftModifier)) {
            if (contextMenuHook.item) contextMenuHook.item.openAt(body.x + body.width / 2, body.y + body.height / 2)
            event.accepted = contextMenuHook.item !== null
            return
        }
        if (!plain) return
        switch (event.key) {
        case Qt.Key_Return:
        case Qt.Key_Enter:
        case Qt.Key_Space:
            if (event.isAutoRepeat) break
            if (card.viewDetails) card.viewDetails()
            else card.pickTime()
            event.accepted = !card.readOnly || card.viewDetails !== null
            break
        case Qt.Key_Right:
        case Qt.Key_Up:
        case Qt.Key_Left:
        case Qt.Key_Down:
        case Qt.Key_Escape:
        case Qt.Key_Home:
            // The slider's own keys: it knows the steps and leaves Escape alone at now.
            event.accepted = slider.handleKey(event.key)
            break
        }
    }

    function pickTime() {
        if (card.readOnly) return
        const route = Sheets.showStupidBottomSheet(card, pickerComponent, {},
                                                   {initialDateTime: cardState.beginPick()})
        if (!route) return
        route.finished.connect(function(result) {
            if (!card || !cardState) return
            if (result !== undefined && result !== null) {
                cardState.pinPicked(result)
                if (card.customTimePicked) card.customTimePicked()
                else if (card.sliderSlid) card.sliderSlid()
            }
            if (card.timePickerDismissed) card.timePickerDismissed()
        })
    }

    // Where the focus ring lies: just outside the card, in the gap a list leaves around it;
    // a card drawn to the window's edges keeps it inside (-6).
    property real focusRingGap: 0
    FocusRing { radius: 16; gap: card.focusRingGap; shown: card.activeFocus; anchors.fill: body }

    Component {
        id: pickerComponent
        TazelDateTimePicker {
            // The card's zone, whose repeated hour the picker tells apart.
            Component.onCompleted: cardState.attachPicker(pickerState)
        }
    }

    Loader {
        active: card.shadows !== null && card.shadows !== undefined && card.shadows.length > 0
        sourceComponent: CardShadow {
            shadows: card.shadows
            radii: cardState.cornerRadii
            x: body.x - reach
            y: body.y - reach
            width: body.width + 2 * reach
            height: body.height + 2 * reach
        }
    }

    // Under the body: the slider and the header keep their presses, the menu takes the rest.
    Loader {
        id: contextMenuHook
        objectName: "contextMenuHook"
        anchors.fill: body
        active: card.enableContextMenu
        // By address: the menu's preview holds a card, which must not hold the menu's type.
        source: "EntityCardContextMenu.qml"
        onLoaded: item.cardItem = card
    }

    Item {
        id: body
        x: cardState.outerLeft
        y: cardState.outerTop
        width: Math.max(0, card.width - cardState.outerLeft - cardState.outerRight)
        height: cardState.cardHeight
        clip: true
        Behavior on x { NumberAnimation { duration: 300; easing.type: Easing.InOutQuart } }
        Behavior on y { NumberAnimation { duration: 300; easing.type: Easing.InOutQuart } }

        CardSky {
            id: sky
            anchors.fill: parent
            hour: cardState.shownHour
            sunrise: cardState.sunriseHour
            noon: cardState.noonHour
            sunset: cardState.sunsetHour
            enforceMinHeight: false
            minHeight: 200
            skyOpacity: card.showSky ? 1 : 0
            opacityDuration: 300
            topLeftRadius: cardState.topLeftRadius
            topRightRadius: cardState.topRightRadius
            bottomRightRadius: cardState.bottomRightRadius
            bottomLeftRadius: cardState.bottomLeftRadius
        }

        // Where the slider writes its solar-event label.
        Item {
            id: eventLabelArea
            objectName: "eventLabelArea"
            x: slider.x + slider.eventLabelBox.x
            y: slider.y + slider.eventLabelBox.y
            width: slider.eventLabelBox.width
            height: slider.eventLabelBox.height
            visible: width > 0
        }
        InkScrim {
            id: labelScrim
            objectName: "eventLabelScrim"
            x: eventLabelArea.x - 8
            y: eventLabelArea.y - 6
            width: eventLabelArea.width + 16
            height: eventLabelArea.height + 12
            feather: 6
            color: card.eventLabelInk ? card.eventLabelInk.scrimColor : "black"
            opacity: card.eventLabelInk ? card.eventLabelInk.scrim : 0
            visible: eventLabelArea.visible && opacity > 0
        }

        SunlightSlider {
            id: slider
            y: cardState.sliderTop
            width: parent.width
            height: cardState.sliderBoxHeight
            shownFraction: cardState.shownFraction
            value: cardState.selector
            forcedHeight: cardState.sliderForcedHeight
            // Seen through the card's rounded outline, as the sky is.
            shapeRect: Qt.rect(0, -y, body.width, body.height)
            shapeRadii: cardState.cornerRadii
            topWavePadding: card.topWavePadding
            bottomWavePadding: card.bottomWavePadding
            sunrise: cardState.sunrise
            noon: cardState.noon
            sunset: cardState.sunset
            visualDensity: cardState.densityHorizontal
            showSolarEvents: card.showSolarEvents
            interactive: !card.readOnly
            dark: card.dark
            eventLabelColor: card.eventLabelInk && card.eventLabelInk.colors
                             ? card.eventLabelInk.colors.onSurface : Qt.rgba(1, 1, 1, 0.5)
            onChangeStarted: (value) => cardState.slide(value)
            onChanged: (value) => cardState.slide(value)
            onChangeEnded: (value) => {
                cardState.slideEnded(value)
                if (card.sliderSlid) card.sliderSlid()
            }
            // A click on the slider under the name or the clock is theirs.
            onClicked: (x, y) => {
                const at = slider.mapToItem(header, x, y)
                header.tapAt(at.x, at.y)
            }
            // The slider keeps a press for itself; held still, it opens the card's menu.
            onPressAndHold: (x, y) => {
                if (!contextMenuHook.item) return
                const at = slider.mapToItem(contextMenuHook.item, x, y)
                contextMenuHook.item.openAt(at.x, at.y)
            }
        }

        EntityCardHeader {
            id: header
            // Sized by a binding, not anchors: it has its width before its texts lay out.
            width: body.width
            cardState: cardState
            trailing: card.trailing
            hideTimeDifference: card.hideTimeDifference
            hideTitle: card.hideTitle
            readOnly: card.readOnly
            // A read-only slider takes no press: the header keeps its whole area then.
            tapBottom: slider.interactive ? slider.y : height
            dark: card.dark
            skyDark: sky.dark
            sky: card.inkSky || sky
            slider: slider
            eventLabel: eventLabelArea
            eventLabelScrim: labelScrim
            onViewDetailsTapped: if (card.viewDetails) card.viewDetails()
            onClockTapped: card.pickTime()
        }
    }

    // Last: a state's bindings are set before those of the views made before it, so every view
    // reads the card's look in its first pass (the entity, listed first, arrives last).
    EntityCardState {
        id: cardState
        entity: card.entity
        card: card
        store: card.store
        title: card.title
        visualDensity: card.visualDensity
        height: card.bodyHeight
        sliderHeight: card.sliderHeight
        topWavePadding: card.topWavePadding
        bottomWavePadding: card.bottomWavePadding
        horizontalPadding: card.horizontalPadding
        margin: card.margin
        rounded: card.rounded
        borderRadius: card.borderRadius
        coversCards: card.coversCards
    }
}
