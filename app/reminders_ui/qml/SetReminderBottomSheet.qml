import QtQuick
import Meridale

// The set-reminder sheet: the place's card and the user's own on the sheet's own store, the
// rollover notice, title, message, lead time, fire time and delivery, then Cancel and Save; after
// a save the confirmation in its place. Opened through SetReminderBottomSheet::show.
Item {
    id: view
    property BottomSheetRoute sheet
    property SetReminderSheetState sheetState
    property int themeMode: TazelWellSurface.InEffect
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors
    readonly property var texts: sheetState ? sheetState.texts : ({})
    readonly property bool showSuccess: sheetState !== null && sheetState.saved
    // The form scrolls between the header (72) and the button bar (120).
    readonly property real formHeight: Math.min(form.implicitHeight + 72 + 120, 680)

    function faded(color, alpha) { return Qt.rgba(color.r, color.g, color.b, alpha) }
    // The fields start from the state; afterwards the state follows the typing.
    function syncFields() {
        if (!sheetState) return
        titleField.text = sheetState.title
        messageField.text = sheetState.note
        const card = "" + sheetState.cardView
        if (card !== "" && sheetState.entity) entityCardLoader.setSource(sheetState.cardView, cardProperties(sheetState.entity, null))
        if (card !== "" && sheetState.user) userCardLoader.setSource(sheetState.cardView, cardProperties(sheetState.user, texts.you))
    }
    // Both cards move the sheet's own instant; either one's change re-reads it.
    function cardProperties(entity, title) {
        return {
            entity: entity, store: sheetState.controls, title: title,
            bodyHeight: 120, sliderHeight: 80, topWavePadding: 8, bottomWavePadding: 8,
            borderRadius: 16, margin: 0,
            sliderSlid: function() { view.sheetState.timeChanged() },
            customTimePicked: function() { view.sheetState.timeChanged() }
        }
    }
    onSheetStateChanged: syncFields()
    Component.onCompleted: {
        syncFields()
        Qt.callLater(function() { if (view) view.sizeAnimated = true })
    }

    implicitWidth: 420
    // Changes of the sheet's height, the switch from the form to the confirmation among them,
    // move over 300 ms (ease-out-quart); the sheet stays anchored at the bottom and the content is
    // clipped meanwhile.
    implicitHeight: showSuccess ? success.implicitHeight : formHeight
    readonly property bool scrollsItself: true
    Behavior on implicitHeight {
        enabled: view.sizeAnimated
        NumberAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.25, 1, 0.5, 1, 1, 1] }
    }
    // The sheet's first layout does not animate.
    property bool sizeAnimated: false
    clip: true

    // A tap outside the text fields takes the keyboard focus away.
    TapHandler { onTapped: view.forceActiveFocus() }

    // ---------------------------------------------------------------- form
    Item {
        id: formView
        anchors.fill: parent
        visible: !view.showSuccess

        Flickable {
            objectName: "formScroll"
            anchors { fill: parent; topMargin: 72; bottomMargin: 120 }
            contentHeight: form.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: form
                x: 16
                width: parent.width - 32

                Loader {
                    id: entityCardLoader
                    objectName: "entityCard"
                    width: parent.width
                    visible: item !== null
                }
                Item { width: 1; height: 8; visible: entityCardLoader.item !== null }
                Loader {
                    id: userCardLoader
                    objectName: "userCard"
                    width: parent.width
                    visible: item !== null
                }

                Item { width: 1; height: 8; visible: rollover.visible }
                Rectangle {
                    id: rollover
                    objectName: "rolloverNotice"
                    width: parent.width
                    visible: view.sheetState !== null && view.sheetState.rolledToTomorrow
                    height: rolloverColumn.implicitHeight + 24
                    radius: 12
                    color: view.faded(view.colors.primary, 0.1)
                    border.color: view.faded(view.colors.primary, 0.3)
                    border.width: 1
                    Row {
                        x: 12
                        y: 12
                        spacing: 8
                        TazelIcon { name: "warning_amber"; size: 18; color: view.colors.primaryInk }
                        Column {
                            id: rolloverColumn
                            width: rollover.width - 24 - 26
                            spacing: 2
                            Text {
                                text: view.texts.rolloverTitle || ""
                                color: view.colors.onSurface
                                font.family: Theme.fontFamily
                                font.pixelSize: 14
                                font.weight: Font.DemiBold
                            }
                            Text {
                                width: parent.width
                                text: view.texts.rolloverMessage || ""
                                color: view.colors.onSurface
                                font.family: Theme.fontFamily
                                font.pixelSize: 13
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                }

                Item { width: 1; height: 20 }
                ReminderFieldLabel { text: view.texts.titleLabel || ""; colors: view.colors }
                ReminderTextField {
                    id: titleField
                    objectName: "titleField"
                    width: parent.width
                    colors: view.colors
                    hint: view.texts.titleHint || ""
                    maxLength: view.texts.titleLimit || 0
                    limitMessage: view.texts.titleLimitReached || ""
                    onEdited: view.sheetState.title = text
                    onAccepted: messageField.focusField()
                }
                Connections {
                    target: view.sheetState
                    function onTitleChanged() {
                        if (titleField.text !== view.sheetState.title) titleField.text = view.sheetState.title
                    }
                }

                Item { width: 1; height: 16 }
                ReminderFieldLabel { text: view.texts.messageLabel || ""; colors: view.colors }
                ReminderTextField {
                    id: messageField
                    objectName: "messageField"
                    width: parent.width
                    colors: view.colors
                    multiline: true
                    hint: view.texts.messageHint || ""
                    maxLength: view.texts.noteLimit || 0
                    limitMessage: view.texts.noteLimitReached || ""
                    onEdited: view.sheetState.note = text
                }

                Item { width: 1; height: 16 }
                ReminderFieldLabel { text: view.texts.leadLabel || ""; colors: view.colors }
                CustomDropdownButton {
                    id: leadTime
                    objectName: "leadTimeDropdown"
                    width: parent.width
                    height: 44
                    enabled: view.sheetState !== null && !view.sheetState.saving
                    items: view.sheetState ? view.sheetState.leadTimeLabels : []
                    value: view.sheetState ? view.sheetState.leadTimeLabels[view.sheetState.leadTimeIndex] : undefined
                    selectedItemColor: view.colors.primaryContainer
                    selectedItemTextColor: view.colors.onPrimaryContainer
                    textColor: view.colors.onSurface
                    menuColor: view.colors.surface
                    onChanged: (value) => view.sheetState.leadTimeIndex = Math.max(0, items.indexOf(value))
                    Rectangle {
                        width: leadTime.width
                        height: 44
                        radius: 8
                        color: view.colors.surfaceContainerHigh
                        Text {
                            x: 12
                            anchors.verticalCenter: parent.verticalCenter
                            text: leadTime.value || ""
                            color: leadTime.faceColor
                            font.family: Theme.fontFamily
                            font.pixelSize: 14
                        }
                        TazelIcon {
                            x: parent.width - 32
                            anchors.verticalCenter: parent.verticalCenter
                            name: "expand_more"
                            size: 20
                            color: leadTime.faceColor
                        }
                    }
                }
                Item { width: 1; height: 8; visible: firesAt.visible }
                Text {
                    id: firesAt
                    objectName: "firesAt"
                    width: parent.width
                    visible: view.sheetState !== null && view.sheetState.showFiresAt
                    text: view.sheetState ? view.sheetState.firesAtText : ""
                    color: view.faded(view.colors.onSurface, 0.7)
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }

                Item { width: 1; height: 16 }
                ReminderCheckTile {
                    objectName: "sendToAllDevices"
                    width: parent.width
                    colors: view.colors
                    checked: view.sheetState !== null && view.sheetState.sendToAllDevices
                    enabled: view.sheetState !== null && !view.sheetState.saving
                    title: view.texts.sendTitle || ""
                    subtitle: view.texts.sendDescription || ""
                    onToggled: (value) => view.sheetState.sendToAllDevices = value
                }
                Item { width: 1; height: 12 }
                Text {
                    objectName: "saveError"
                    width: parent.width
                    visible: text !== ""
                    text: view.sheetState ? view.sheetState.errorText : ""
                    color: view.colors.error
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
            }
        }

        // Header
        Item {
            width: parent.width
            height: 72
            Row {
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                TazelIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: view.sheetState && view.sheetState.isEdit ? "edit_notifications"
                                                                   : "notifications_active"
                    size: 24
                    color: view.colors.primaryInk
                }
                Text {
                    objectName: "headerTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    text: view.sheetState ? view.sheetState.headerTitle : ""
                    color: view.colors.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 20
                    font.weight: Font.DemiBold
                }
            }
            SecondaryButton {
                objectName: "closeButton"
                x: parent.width - width - 16
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                icon: "close"
                themeMode: view.themeMode
                action: function() { view.sheetState.close() }
            }
        }

        // Button bar
        Row {
            x: 16
            y: parent.height - 120 + 24
            width: parent.width - 32
            spacing: 12
            SecondaryButton {
                objectName: "cancelButton"
                width: (parent.width - 12) * 2 / 5
                fillWidth: true
                themeMode: view.themeMode
                enabled: view.sheetState !== null && !view.sheetState.saving
                hapticFeedback: true
                text: view.texts.cancel || ""
                action: function() { view.sheetState.close(false) }
            }
            PrimaryButton {
                objectName: "saveButton"
                width: (parent.width - 12) * 3 / 5
                fillWidth: true
                themeMode: view.themeMode
                hapticFeedback: true
                loading: view.sheetState !== null && view.sheetState.saving
                text: view.texts.save || ""
                action: function() { view.sheetState.save() }
            }
        }
    }

    // ---------------------------------------------------------------- confirmation
    Column {
        id: success
        objectName: "success"
        visible: view.showSuccess
        x: 16
        width: parent.width - 32
        topPadding: 16
        bottomPadding: 32
        spacing: 0
        TazelIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "check_circle"
            size: 80
            color: view.colors.primaryInk
        }
        Item { width: 1; height: 8 }
        Text {
            objectName: "successTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: view.sheetState ? view.sheetState.successTitle : ""
            color: view.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }
        Item { width: 1; height: 4 }
        Text {
            objectName: "successMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: view.sheetState ? view.sheetState.successMessage : ""
            color: view.faded(view.colors.onSurface, 0.7)
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
        Item { width: 1; height: 16; visible: fanOutNotice.visible }
        ReminderAttentionNotice {
            id: fanOutNotice
            objectName: "fanOutNotice"
            width: parent.width
            visible: view.sheetState !== null && view.sheetState.fanOut
            colors: view.colors
            title: view.texts.attentionTitle || ""
            message: view.texts.fanOutNotice || ""
        }
        Item { width: 1; height: 24 }
        PrimaryButton {
            objectName: "doneButton"
            width: parent.width
            fillWidth: true
            themeMode: view.themeMode
            text: view.texts.done || ""
            action: function() { view.sheetState.close(true) }
        }
        Item { width: 1; height: 8; visible: viewAll.visible }
        LinkButton {
            id: viewAll
            objectName: "viewAllButton"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: view.sheetState !== null && !view.sheetState.isEdit
            themeMode: view.themeMode
            text: view.texts.viewAll || ""
            action: function() {
                view.sheetState.close(true)
                AppRouter.push("/settings/reminders")
            }
        }
    }
}
