import QtQuick
import QtQuick.Controls
import Meridale

// "/create": where, then who. The first page picks the location; Next makes the entity and
// slides (200 ms) to the second page with name, picture, icon, colour and tags; Save writes it
// and goes home. Back steps back, or leaves; it is ignored while the pager slides.
CustomScaffold {
    id: page
    property var initialSearchText: undefined
    readonly property alias pageState: pageState
    property var colors: Theme.colors

    systemTitle: pageState.texts.entityAddSystemTitle
    appBar: AdaptiveAppBar {
        title: pageState.texts.entityAddSystemTitle
        leading: TazelBackButton {
            popTarget: ({routeName: "/home", title: pageState.texts.homeSystemTitle})
            backAction: function() { page.back() }
        }
    }

    AddEntityPageState {
        id: pageState
        onMessage: function(text) { snack.show(text) }
        onPickFailed: pickError.open()
        onPageChanged: slide.to = pageState.page
    }
    Component.onCompleted: pageState.started()

    function back() {
        const action = pageState.back()
        if (action === AddEntityPageState.SteppedBack) {
            slide.restart()
        } else if (action === AddEntityPageState.Leave) {
            if (AppRouter.canPop()) {
                AppRouter.pop()
            } else {
                FrameContext.setSystemTitle(pageState.texts.homeSystemTitle)
                AppRouter.goNamed("/home")
            }
        }
    }
    function next() {
        if (pageState.next()) slide.restart()
    }

    Item {
        id: pager
        anchors.fill: parent
        clip: true
        // How far the pager has slid from the first page (0) to the second (1). The row lays
        // its pages out in the reading direction, so right to left the first page lies at the
        // right and the row slides the other way.
        property real position: 0
        NumberAnimation {
            id: slide
            target: pager
            property: "position"
            duration: 200
            easing.type: Easing.InOutCubic
            onRunningChanged: {
                pageState.pagerMoving = running
                // Slid on to who: the name is what comes next, so the keys type into it.
                if (!running && pager.position === 1) fields.focusName()
            }
        }
        Row {
            id: pages
            height: parent.height
            x: -(LayoutMirroring.enabled ? 1 - pager.position : pager.position) * pager.width
            // Where: the place's card above the user's own; both share this store, so a time
            // pinned on either shows on both.
            EffectiveTimeControlsProvider {
                objectName: "whereStep"
                // The page slid out of view is out of the Tab order.
                enabled: pager.position < 1
                width: pager.width
                height: pager.height
                Flickable {
                    anchors { fill: parent; bottomMargin: nextButton.height + 32 + myCard.height }
                    contentHeight: whereColumn.implicitHeight + 32
                    clip: true
                    Column {
                        id: whereColumn
                        x: 16; y: 16
                        width: parent.width - 32
                        spacing: 12
                        LocationSelectorField {
                            objectName: "locationField"
                            width: parent.width
                            location: pageState.location
                            // The home search's text seeds the search until a place is chosen.
                            initialSearchText: pageState.hasLocation ? "" : (page.initialSearchText || "")
                            openSearchOnInit: pageState.openSearch
                            backgroundColor: "transparent"
                            onLocationChosen: function(location) { pageState.setLocation(location) }
                        }
                        Loader {
                            objectName: "previewCard"
                            width: parent.width
                            active: pageState.hasLocation
                            visible: active
                            sourceComponent: EntityCard {
                                entity: pageState.previewEntity
                                bodyHeight: 150
                                sliderHeight: 100
                                topWavePadding: 8
                                bottomWavePadding: 16
                                rounded: true
                                borderRadius: 16
                                margin: 0
                                horizontalPadding: 16
                                sliderSlid: function() { pageState.sliderSlid(false) }
                            }
                        }
                        TimeControlResetButton {
                            objectName: "whereReset"
                            anchors.horizontalCenter: parent.horizontalCenter
                            fade: true
                        }
                    }
                }
                PrimaryButton {
                    id: nextButton
                    objectName: "nextButton"
                    anchors { left: parent.left; right: parent.right; bottom: myCard.top; margins: 16 }
                    fillWidth: true
                    hapticFeedback: true
                    text: pageState.texts.onboardingNextAction
                    action: pageState.hasLocation ? function() { page.next() } : null
                }
                // The user's own card, flush with the bottom, its top corners rounded.
                Loader {
                    id: myCard
                    objectName: "myCard"
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    active: AppManager.hasUser
                    height: item ? item.implicitHeight : 0
                    sourceComponent: EntityCard {
                        entity: AppManager.toMap(AppManager.user)
                        bodyHeight: 110
                        sliderHeight: 60
                        topWavePadding: 0
                        bottomWavePadding: 8
                        hideTimeDifference: true
                        rounded: true
                        margin: 0
                        borderRadius: ({topLeft: 16, topRight: 16, bottomLeft: 0, bottomRight: 0})
                        horizontalPadding: 14
                        sliderSlid: function() { pageState.sliderSlid(true) }
                    }
                }
            }
            Item {
                width: pager.width
                height: pager.height
                enabled: pager.position > 0
                Flickable {
                    anchors { fill: parent; bottomMargin: saveButton.height + 32 }
                    contentHeight: fields.implicitHeight + 32
                    clip: true
                    EntityFormFields {
                        id: fields
                        x: 16; y: 16
                        width: parent.width - 32
                        formState: pageState
                        colors: page.colors
                        onPhotoOptionsRequested: page.showPhotoOptions()
                        onNameOptionsRequested: page.showNameOptions()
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
                        return pageState.save().then(function(saved) { if (saved) AppRouter.go("/home") })
                    }
                }
            }
        }
        SnackBar {
            id: snack
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            colors: page.colors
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
        if (route) route.finished.connect(function(answer) { if (answer) pageState.nameSource = answer })
    }
}
