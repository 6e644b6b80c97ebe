import QtQuick
import QtQuick.Controls
import Meridale

// "/entity/:id/edit": the entity's location, name, picture, icon, colour, tags and contact
// link. Loads the entity when the route brought none (loading, then the form or the error
// view); follows the stored entity while shown; Save writes it and returns.
Item {
    id: page
    property var args: undefined
    readonly property alias pageState: pageState
    property var colors: Theme.colors

    EditEntityPageState {
        id: pageState
        args: page.args
        onMessage: function(text) { snack.show(text) }
        onPickFailed: pickError.open()
    }
    Component.onCompleted: pageState.start()

    LoadingScreen {
        anchors.fill: parent
        visible: pageState.loading
    }
    ErrorScreen {
        anchors.fill: parent
        visible: !pageState.loading && pageState.error !== ""
        error: pageState.error
        retryAction: function() { pageState.retry() }
        backAction: function() { AppRouter.goNamed("/home") }
    }
    CustomScaffold {
        anchors.fill: parent
        visible: pageState.hasEntity && pageState.error === ""
        systemTitle: pageState.systemTitle
        appBar: AdaptiveAppBar { title: pageState.texts.entityEditTitle }

        Item {
            anchors.fill: parent
            Flickable {
                anchors { fill: parent; bottomMargin: saveButton.height + 32 }
                contentHeight: column.implicitHeight + 32
                clip: true
                Column {
                    id: column
                    x: 16; y: 16
                    width: parent.width - 32
                    spacing: 12
                    Text { text: pageState.texts.entityLocationLabel; color: page.colors.onSurfaceVariant; font.family: Theme.fontFamily; font.pixelSize: 13 }
                    LocationSelectorField {
                        objectName: "locationField"
                        width: parent.width
                        location: pageState.location
                        openSearchOnInit: pageState.openLocationSearch
                        backgroundColor: "transparent"
                        onLocationChosen: function(location) { pageState.setLocation(location) }
                    }
                    EntityFormFields {
                        width: parent.width
                        formState: pageState
                        colors: page.colors
                        editedEntityId: pageState.entityId
                        showAssociations: pageState.hasAssociations
                        contactLink: pageState.hasContactLink ? {name: pageState.contactName, photoUrl: pageState.contactPhotoUrl} : null
                        onPhotoOptionsRequested: page.showPhotoOptions()
                        onNameOptionsRequested: page.showNameOptions()
                        onContactChanged: function(link) { if (link === null) pageState.unlinkContact() }
                    }
                }
            }
            PrimaryButton {
                id: saveButton
                objectName: "saveButton"
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 16 }
                fillWidth: true
                hapticFeedback: true
                text: pageState.texts.entitySaveButton
                action: function() {
                    return pageState.save().then(function(saved) {
                        if (!saved) return
                        if (AppRouter.canPop()) AppRouter.pop()
                        else AppRouter.goNamed("/entity", {id: pageState.entityId})
                    })
                }
            }
            SnackBar {
                id: snack
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                colors: page.colors
            }
        }
    }

    PickImageErrorDialog { id: pickError; texts: pageState.texts; colors: page.colors }
    Component { id: photoSheet; PhotoOptionsBottomSheet {} }
    Component { id: nameSheet; NameOptionsBottomSheet {} }
    function showPhotoOptions() {
        const route = Sheets.showStupidBottomSheet(page, photoSheet, {}, {
            photoSource: pageState.photoSource, entity: pageState.entity, formState: pageState,
            texts: pageState.texts })
        if (route) route.finished.connect(function(answer) { if (answer) pageState.photoSource = answer })
    }
    function showNameOptions() {
        const route = Sheets.showStupidBottomSheet(page, nameSheet, {}, {
            nameSource: pageState.nameSource, entity: pageState.entity, texts: pageState.texts })
        if (route) route.finished.connect(function(answer) { if (answer) pageState.applyNameSource(answer) })
    }
}
