import QtQuick
import QtQuick.Controls
import Meridale

// The content of the sheet a card's clock opens: wheels for the date, hour, minute and (in
// 12-hour form) the day period, a masked date field and a masked time field, all showing one
// value. OK closes the sheet with {year, month, day, hour, minute}; the close button and Cancel
// close it with none.
Item {
    id: picker
    property var initialDateTime: ({})
    property bool dark: Theme.dark
    readonly property var colors: dark ? Theme.darkColors : Theme.lightColors
    readonly property alias pickerState: pickerState
    readonly property alias dateField: dateField
    readonly property alias timeField: timeField
    readonly property alias okButton: okButton
    signal closed(var result)

    implicitWidth: 400
    implicitHeight: column.implicitHeight

    DateTimePickerState {
        id: pickerState
        initialDateTime: picker.initialDateTime
    }

    function close(result) {
        picker.closed(result)
        const route = Sheets.routeOf(picker)
        if (route) route.close(result)
    }

    // The wheels show the value (their indexes follow the state); their own moves come back
    // through wheelsChanged.
    readonly property int hour12Index: (pickerState.hour % 12 === 0 ? 12 : pickerState.hour % 12) - 1
    // Wheel moves count only once the wheels first show the value.
    property bool wheelsReady: false
    function wheelMoved(wheel, index) {
        if (picker.wheelsReady) pickerState.wheelMoved(wheel, index)
    }
    // The fields show what the state says unless they already do (typing is not undone).
    function writeFields() {
        if (dateField.text !== pickerState.dateText) dateField.text = pickerState.dateText
        if (timeField.text !== pickerState.timeText) timeField.text = pickerState.timeText
    }
    Connections {
        target: pickerState
        function onTextsChanged() { picker.writeFields() }
    }
    Component.onCompleted: {
        writeFields()
        wheelsReady = true
    }

    // The rows speak the user's language and digits; the labels read `use24HourFormat` so that
    // they are written again when the settings change.
    component Wheel: Tumbler {
        id: wheel
        property var label: function(index) { return String(index) }
        visibleItemCount: 5
        height: 210
        property int kind: DateTimePickerState.DayWheel
        // What a screen reader calls the wheel: its field's name in the user's language.
        property string name: ""
        onCurrentIndexChanged: picker.wheelMoved(kind, currentIndex)
        Accessible.role: Accessible.SpinBox
        Accessible.name: name
        Accessible.description: currentIndex >= 0 ? label(currentIndex) : ""
        Accessible.onIncreaseAction: wheel.step(1)
        Accessible.onDecreaseAction: wheel.step(-1)
        function step(steps) {
            const count = wheel.count
            wheel.currentIndex = wheel.wrap ? (wheel.currentIndex + steps + count) % count
                                            : Math.max(0, Math.min(count - 1, wheel.currentIndex + steps))
        }
        FocusRing { radius: 8 }
        delegate: Component {
            Text {
                // A row wider than its wheel (a long weekday and month) takes a smaller size
                // rather than losing its ends.
                width: wheel.availableWidth
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 11
                text: wheel.label(index)
                color: picker.colors.onSurface
                opacity: 1.0 - Math.abs(Tumbler.displacement) / (wheel.visibleItemCount / 2)
                font.family: Theme.fontFamily
                font.pixelSize: 20
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
        WheelHandler {
            onWheel: (event) => wheel.step(event.angleDelta.y > 0 ? -1 : 1)
        }
    }

    Column {
        id: column
        width: parent.width

        // Title bar.
        Item {
            width: parent.width
            height: 40 + 16
            // Anchored, so that right to left the icon and the title lie at the reading start
            // and the close button at the end.
            TazelIcon {
                objectName: "titleIcon"
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                name: "schedule"
                color: picker.colors.primaryInk
            }
            Text {
                objectName: "titleText"
                anchors.left: parent.left
                anchors.leftMargin: 16 + 24 + 8
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - (16 + 24 + 8) - 56
                text: pickerState.texts.pickATime
                color: picker.colors.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: Font.Medium
                elide: Text.ElideRight
            }
            SecondaryButton {
                objectName: "closeButton"
                themeMode: picker.dark ? TazelButtonFace.Dark : TazelButtonFace.Light
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                icon: "close"
                action: function() { picker.close(undefined) }
            }
        }

        // The wheels.
        Item {
            width: parent.width
            height: 216
            Rectangle {
                x: 12
                width: parent.width - 24
                y: 6 + 210 / 2 - 18
                height: 36
                radius: 8
                color: Qt.rgba(picker.colors.onSurface.r, picker.colors.onSurface.g,
                               picker.colors.onSurface.b, 0.08)
            }
            Row {
                y: 6
                anchors.horizontalCenter: parent.horizontalCenter
                Wheel {
                    id: dayWheel
                    objectName: "dayWheel"
                    // The sheet opens with the keys here, at the reading start: Up and Down
                    // turn the day at once.
                    focus: true
                    name: pickerState.texts.day
                    kind: DateTimePickerState.DayWheel
                    // What the window leaves beside the time wheels, 150 at least.
                    width: Math.max(150, column.width - 24 - 56 * (periodWheel.visible ? 3 : 2))
                    model: pickerState.dayCount
                    currentIndex: pickerState.dateIndex
                    wrap: false
                    // The rows count from the day the wheel was built on: read the revision so
                    // every row names its day again when the wheel is built around a new value.
                    label: function(index) {
                        return pickerState.wheelsRevision >= 0 ? pickerState.dayLabel(index) : ""
                    }
                }
                Wheel {
                    id: hourWheel
                    objectName: "hourWheel"
                    name: pickerState.texts.hour
                    kind: DateTimePickerState.HourWheel
                    width: 56
                    model: pickerState.use24HourFormat ? 24 : 12
                    currentIndex: pickerState.use24HourFormat ? pickerState.hour : picker.hour12Index
                    label: function(index) {
                        return pickerState.use24HourFormat !== undefined ? pickerState.hourLabel(index) : ""
                    }
                }
                Wheel {
                    id: minuteWheel
                    objectName: "minuteWheel"
                    name: pickerState.texts.minute
                    kind: DateTimePickerState.MinuteWheel
                    width: 56
                    model: 60
                    currentIndex: pickerState.minute
                    label: function(index) {
                        return pickerState.use24HourFormat !== undefined ? pickerState.minuteLabel(index) : ""
                    }
                }
                Wheel {
                    id: periodWheel
                    objectName: "periodWheel"
                    name: pickerState.texts.dayPeriod
                    kind: DateTimePickerState.PeriodWheel
                    visible: !pickerState.use24HourFormat
                    width: 56
                    model: 2
                    currentIndex: pickerState.hour < 12 ? 0 : 1
                    wrap: false
                    label: function(index) {
                        return pickerState.use24HourFormat !== undefined ? pickerState.periodLabel(index) : ""
                    }
                }
            }
        }

        // In the hour the clocks pass twice, its two passes by their offsets from UTC, the
        // first chosen unless the user takes the second; no row in any other hour.
        Item {
            id: passRow
            objectName: "passRow"
            visible: pickerState.repeatedHour
            width: parent.width
            height: visible ? 36 + 8 : 0
            Row {
                y: 8
                spacing: 8
                anchors.horizontalCenter: parent.horizontalCenter
                Repeater {
                    id: passes
                    model: pickerState.passTexts
                    delegate: Item {
                        id: pass
                        required property int index
                        required property string modelData
                        readonly property bool chosen: (index === 1) === pickerState.secondPass
                        objectName: "pass" + index
                        width: Math.max(96, passLabel.implicitWidth + 24)
                        height: 36
                        Rectangle {
                            anchors.fill: parent
                            radius: 8
                            color: pass.chosen
                                   ? Qt.rgba(picker.colors.primary.r, picker.colors.primary.g,
                                             picker.colors.primary.b, 0.25)
                                   : "transparent"
                            border.width: 1
                            border.color: pass.chosen ? picker.colors.primary : picker.colors.outline
                        }
                        Text {
                            id: passLabel
                            anchors.centerIn: parent
                            text: pass.modelData
                            color: picker.colors.onSurface
                            font.family: Theme.fontFamily
                            font.pixelSize: 16
                            font.weight: pass.chosen ? Font.Medium : Font.Normal
                        }
                        TapHandler { onTapped: pickerState.choosePass(pass.index) }
                        KeyTarget {
                            id: passKey
                            name: pass.modelData
                            role: Accessible.RadioButton
                            checkable: true
                            checked: pass.chosen
                            action: function() { pickerState.choosePass(pass.index) }
                            // The arrows move between the two passes, as the row reads, and
                            // take the one reached.
                            Keys.onLeftPressed: pass.step(pass.LayoutMirroring.enabled ? 1 : -1)
                            Keys.onRightPressed: pass.step(pass.LayoutMirroring.enabled ? -1 : 1)
                            Keys.onUpPressed: pass.step(-1)
                            Keys.onDownPressed: pass.step(1)
                        }
                        function step(by) {
                            const to = Math.max(0, Math.min(passes.count - 1, pass.index + by))
                            pickerState.choosePass(to)
                            const reached = passes.itemAt(to)
                            if (reached) reached.takeKeys()
                        }
                        function takeKeys() { passKey.forceActiveFocus(Qt.TabFocusReason) }
                    }
                }
            }
        }

        // The fields.
        Item {
            width: parent.width
            height: fields.height + 32
            Row {
                id: fields
                y: 16
                spacing: 16
                anchors.horizontalCenter: parent.horizontalCenter
                component MaskedField: TextField {
                    property bool refused: false
                    horizontalAlignment: TextInput.AlignHCenter
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    color: refused ? picker.colors.error : picker.colors.onSurface
                    placeholderTextColor: Qt.rgba(picker.colors.onSurface.r, picker.colors.onSurface.g,
                                                  picker.colors.onSurface.b, 0.5)
                    inputMethodHints: Qt.ImhPreferNumbers
                    background: Rectangle {
                        radius: 8
                        color: "transparent"
                        border.width: parent.activeFocus || parent.refused ? 2 : 1
                        border.color: parent.refused ? picker.colors.error
                                      : parent.activeFocus ? picker.colors.primary
                                      : picker.colors.outline
                    }
                }
                MaskedField {
                    id: dateField
                    objectName: "dateField"
                    width: 140
                    placeholderText: "dd/mm/yyyy"
                    validator: MaskedInputValidator { kind: MaskedInputValidator.Date }
                    onTextEdited: if (pickerState.dateEdited(text)) timeField.forceActiveFocus()
                    Keys.onReturnPressed: timeField.forceActiveFocus()
                }
                MaskedField {
                    id: timeField
                    objectName: "timeField"
                    width: 120
                    placeholderText: "hh:mm a"
                    validator: MaskedInputValidator { kind: MaskedInputValidator.Time }
                    refused: pickerState.timeRefused
                    onTextEdited: if (pickerState.timeEdited(text)) okButton.well.forceActiveFocus()
                }
            }
        }

        // The buttons.
        Item {
            width: parent.width
            height: 40 + 32
            Row {
                x: 24
                y: 16
                spacing: 8
                SecondaryButton {
                    objectName: "cancelButton"
                    themeMode: picker.dark ? TazelButtonFace.Dark : TazelButtonFace.Light
                    width: (column.width - 48 - 8) / 2
                    fillWidth: true
                    text: pickerState.texts.cancel
                    action: function() { picker.close(undefined) }
                }
                PrimaryButton {
                    id: okButton
                    objectName: "okButton"
                    themeMode: picker.dark ? TazelButtonFace.Dark : TazelButtonFace.Light
                    width: (column.width - 48 - 8) / 2
                    fillWidth: true
                    text: pickerState.texts.ok
                    action: function() { picker.close(pickerState.selectedDateTime) }
                }
            }
        }
        ThumbReachSpacer {}
    }
}
