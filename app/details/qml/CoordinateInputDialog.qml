import QtQuick
import QtQuick.Controls
import Meridale

// The coordinates sheet: type or paste a latitude and longitude (any sentence holding the two
// numbers will do), clear them, or go and pick a place that has them. The text is checked only
// when Save is pressed; a write the cloud refuses keeps the sheet open and says so.
Item {
    id: content
    property BottomSheetRoute sheet
    property var entity: null
    property int themeMode: TazelWellSurface.InEffect
    property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                         : themeMode === TazelWellSurface.Dark ? Theme.darkColors : Theme.colors
    readonly property alias dialogState: dialogState
    readonly property alias field: input
    readonly property var texts: dialogState.texts
    readonly property color tertiary: colors.tertiary !== undefined ? colors.tertiary : colors.secondary
    property string fieldError: ""

    implicitWidth: 420
    implicitHeight: column.y + column.implicitHeight

    CoordinateDialogState {
        id: dialogState
        entity: content.entity
        // The field starts from the coordinates the sheet opened with, once it has its entity
        // (a sheet's content gets its values after it is made).
        property bool filled: false
        function fill() {
            if (filled || !entity) return
            filled = true
            input.text = initialText
        }
        onChanged: fill()
        Component.onCompleted: fill()
    }

    function close() { if (sheet) sheet.close() }
    function onSave() {
        content.fieldError = dialogState.validate(input.text)
        if (content.fieldError !== "") return Promise.resolve(false)
        return dialogState.save(input.text).then(function(stored) { if (stored) content.close() })
    }
    function onDelete() {
        return dialogState.clear().then(function(stored) { if (stored) content.close() })
    }
    function openSuggestion() {
        const args = dialogState.editArgs
        content.close()
        if (dialogState.entity) AppRouter.push("/entity/" + dialogState.entity.id + "/edit", args)
    }

    MouseArea { anchors.fill: parent; onClicked: content.forceActiveFocus() }

    // Anchored, so that right-to-left languages mirror it: 20 at the start, 8 at the end.
    Item {
        id: header
        anchors { left: parent.left; leftMargin: 20; right: parent.right; rightMargin: 8; top: parent.top; topMargin: 8 }
        height: 40
        TazelIcon {
            id: headIcon
            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
            name: "location_searching_outlined"
            size: 24
            color: "#2196F3"
        }
        Text {
            anchors { left: headIcon.right; leftMargin: 8; right: closeButton.left; verticalCenter: parent.verticalCenter }
            text: content.texts.entitySetCoordinatesTitle || ""
            color: content.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.weight: Font.Medium
            elide: Text.ElideRight
        }
        SecondaryButton {
            id: closeButton
            objectName: "closeButton"
            themeMode: content.themeMode
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            width: 40; height: 40
            icon: "close"
            action: function() { content.close() }
        }
    }

    Column {
        id: column
        x: 20
        anchors.top: header.bottom
        anchors.topMargin: 12
        width: parent.width - 40

        Text {
            width: parent.width
            text: content.texts.entityCoordinatesDescription || ""
            color: Qt.rgba(content.colors.onSurface.r, content.colors.onSurface.g, content.colors.onSurface.b, 0.7)
            font.family: Theme.fontFamily
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 16 }
        Rectangle {
            objectName: "coordinatesField"
            width: parent.width
            height: 48
            radius: 8
            color: content.colors.surfaceContainerHigh !== undefined ? content.colors.surfaceContainerHigh : content.colors.surface
            border.width: input.activeFocus || content.fieldError !== "" ? 2 : 0
            border.color: content.fieldError !== "" ? content.colors.error : content.colors.primary
            TazelIcon {
                id: fieldIcon
                anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                name: "location_searching"
                size: 20
                color: Qt.rgba(content.colors.onSurface.r, content.colors.onSurface.g, content.colors.onSurface.b, 0.7)
            }
            TextInput {
                id: input
                objectName: "coordinatesInput"
                activeFocusOnTab: true
                Accessible.role: Accessible.EditableText
                Accessible.name: content.texts.entityCoordinatesHint || ""
                anchors { left: fieldIcon.right; leftMargin: 12; right: help.left; rightMargin: 4; verticalCenter: parent.verticalCenter }
                color: content.colors.onSurface
                selectionColor: content.colors.primary
                font.family: Theme.fontFamily
                font.pixelSize: 15
                clip: true
                onAccepted: content.onSave()
            }
            Text {
                anchors { left: input.left; verticalCenter: parent.verticalCenter }
                visible: input.text.length === 0
                text: content.texts.entityCoordinatesHint || ""
                color: Qt.rgba(content.colors.onSurface.r, content.colors.onSurface.g, content.colors.onSurface.b, 0.5)
                font: input.font
            }
            TazelIconButton {
                id: help
                objectName: "helpButton"
                anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
                icon: "help_rounded"
                tooltip: Localization.names.help || ""
                foregroundColor: content.colors.onSurface
                action: function() { helpDialog.open() }
            }
        }
        Text {
            objectName: "fieldError"
            visible: content.fieldError !== "" || dialogState.writeError !== ""
            width: parent.width
            topPadding: 6
            text: content.fieldError !== "" ? content.fieldError : dialogState.writeError
            color: content.colors.error
            font.family: Theme.fontFamily
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 16 }
        TazelWell {
            objectName: "suggestion"
            width: parent.width
            height: suggestionBox.height
            radius: 16
            shape: TazelWellSurface.Superellipse
            action: function() { content.openSuggestion() }
            Rectangle {
                id: suggestionBox
                width: parent.width
                height: suggestionText.implicitHeight + 16
                radius: 16
                color: Qt.rgba(content.tertiary.r, content.tertiary.g, content.tertiary.b, 0.1)
                border.width: 1
                border.color: Qt.rgba(content.tertiary.r, content.tertiary.g, content.tertiary.b, 0.5)
                TazelIcon {
                    id: sunIcon
                    anchors { left: parent.left; leftMargin: 12; top: parent.top; topMargin: 12 }
                    name: "wb_sunny"
                    size: 16
                    color: content.tertiary
                }
                Text {
                    id: suggestionText
                    anchors { left: sunIcon.right; leftMargin: 12; right: parent.right; rightMargin: 8; top: parent.top; topMargin: 8 }
                    textFormat: Text.StyledText
                    wrapMode: Text.Wrap
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    color: Qt.rgba(content.tertiary.r, content.tertiary.g, content.tertiary.b, 0.7)
                    text: (content.texts.entityCoordinateLocationSuggestionPrefix || "")
                          + "<font color=\"" + content.tertiary + "\"><b>"
                          + (content.texts.entityCoordinateLocationSuggestionLink || "") + "</b></font>"
                }
            }
        }
        Item { width: 1; height: 32 }
        Row {
            id: buttons
            width: parent.width
            spacing: 8
            readonly property real half: (width - (clearButton.visible ? clearButton.width + 8 : 0) - 8) / 2
            SecondaryButton {
                id: clearButton
                objectName: "clearButton"
                themeMode: content.themeMode
                visible: dialogState.showClear
                width: 48; height: 48
                icon: "delete"
                foregroundColor: content.colors.error
                action: dialogState.busy ? null : function() { return content.onDelete() }
            }
            SecondaryButton {
                objectName: "cancelButton"
                themeMode: content.themeMode
                width: buttons.half; height: 48
                text: content.texts.homeCancelAction || ""
                hapticFeedback: true
                action: dialogState.busy ? null : function() { content.close() }
            }
            PrimaryButton {
                objectName: "saveButton"
                themeMode: content.themeMode
                width: buttons.half; height: 48
                text: content.texts.entitySaveButton || ""
                hapticFeedback: true
                loading: dialogState.busy
                action: function() { return content.onSave() }
            }
        }
        Item { width: 1; height: 8 }
    }

    // "Latitude & Longitude": where to find the numbers, with the examples as inline chips.
    Popup {
        id: helpDialog
        objectName: "helpDialog"
        modal: true
        dim: true
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(400, parent ? parent.width - 48 : 400)
        padding: 24
        background: Rectangle { radius: 16; color: content.colors.surfaceContainerHigh !== undefined ? content.colors.surfaceContainerHigh : content.colors.surface }
        readonly property string chipStyle: "background-color:" + Qt.rgba(content.tertiary.r, content.tertiary.g, content.tertiary.b, 0.1)
                                            + ";color:" + content.tertiary
        function chip(text) { return "<span style=\"" + chipStyle + "\">&nbsp;" + escaped(text) + "&nbsp;</span>" }
        function escaped(text) { return String(text || "").replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/\n/g, "<br/>") }
        // A plain part without the breaks or spaces around it: the breaks are the layout's.
        function plain(text) { return escaped(String(text || "").trim()) }
        readonly property string br: "<br/>"
        // The steps, each on its own lines: where to search (two example searches, "or"
        // between them), then what to paste and that the numbers are taken out of it, then two
        // example sentences.
        readonly property string helpText: {
            const t = content.texts
            return plain(t.entityCoordinatesHelpStepOne) + br
                 + chip(t.entityCoordinatesSearchExampleOne) + br
                 + plain(t.entityCoordinatesHelpOr) + br
                 + chip(t.entityCoordinatesSearchExampleTwo) + br + br
                 + plain(t.entityCoordinatesHelpStepTwo) + br
                 + "<b><font color=\"" + content.colors.primaryInk + "\">"
                 + plain(t.entityCoordinatesHelpExtraction) + "</font></b>" + br + br
                 + plain(t.entityCoordinatesHelpExample) + br
                 + chip(t.entityCoordinatesExampleOne) + br
                 + plain(t.entityCoordinatesHelpOrInline) + " "
                 + chip(t.entityCoordinatesExampleTwo)
        }
        Column {
            width: parent.width
            spacing: 16
            Text {
                width: parent.width
                text: content.texts.entityCoordinatesHelpTitle || ""
                color: content.colors.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 22
            }
            Text {
                objectName: "helpText"
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.RichText
                color: content.colors.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 14
                text: helpDialog.helpText
            }
            TazelTextButton {
                objectName: "dismissButton"
                anchors.right: parent.right
                text: content.texts.servicesUiDismiss || ""
                foregroundColor: content.colors.primaryInk
                action: function() { helpDialog.close() }
            }
        }
    }
}
