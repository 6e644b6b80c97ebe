import QtQuick
import QtQuick.Controls
import Meridale

// "/entity/:id": one person or place in full. Its sky (fading into the page below its bottom
// edge), its card, the facts, the actions (share; edit and delete unless it is the user's own),
// and, for another entity, the user's own card at the bottom on the page's own time store, so
// that pinning a time on either card shows the moment at both places and nowhere else.
Item {
    id: page
    property var args: undefined
    property bool dark: Theme.dark
    property var colors: dark ? Theme.darkColors : Theme.lightColors
    // The user's own entity for the bottom card; undefined: the store's.
    property var myEntity: undefined
    readonly property alias pageState: pageState
    readonly property alias timeStore: provider.store
    readonly property var texts: pageState.texts
    readonly property color divider: Qt.rgba(colors.onSurface.r, colors.onSurface.g, colors.onSurface.b, 0.15)

    DetailsPageState {
        id: pageState
        args: page.args
        timeControls: provider.store
        onDeleteFailed: function(message) { deleteError.message = message; deleteError.open() }
    }
    Component.onCompleted: pageState.start()

    function onDelete() { deleteDialog.open() }
    function confirmDelete() {
        deleteDialog.close()
        return pageState.deleteEntity().then(function(deleted) {
            if (deleted) AppRouter.go("/home")
        })
    }
    function share() {
        // Over the page's own time store, so the sheet shows the instant pinned here.
        return EntityPassportUtils.showShareEntitySheet(body, pageState.entity)
    }
    function edit() {
        AppRouter.pushTitle("/entity/" + pageState.entityId + "/edit", pageState.editArgs, pageState.name)
    }
    function openCoordinates() {
        return Sheets.showStupidBottomSheet(body, coordinateSheet, {}, {entity: pageState.entity})
    }

    readonly property var appNameInk: inkOver(appNameBand, false)
    readonly property var titleInk: inkOver(titleBand, false)
    // The ink over the page's sky behind `band`, and the scrim it needs; icons (large) at 3 : 1.
    function inkOver(band, large) {
        // Read for the binding: the sky's hour and look, and the band's place over it.
        const settled = [pageSky.hour, pageSky.dark, pageSky.width, band.x, band.y, band.width, band.height]
        return SkyInk.overSky(pageSky, [{item: band, large: large}])
    }
    // The window's caption buttons lie over this page's sky while it shows.
    Binding {
        target: SkyInk
        property: "windowSky"
        value: pageSky
        when: page.visible && provider.visible
    }

    Rectangle {
        anchors.fill: parent
        color: page.colors.surface
    }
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

    EffectiveTimeControlsProvider {
        id: provider
        anchors.fill: parent
        visible: pageState.hasEntity && !pageState.loading && pageState.error === ""

        Column {
            id: background
            width: parent.width
            Sky {
                id: pageSky
                objectName: "pageSky"
                width: parent.width
                height: FrameContext.windowToolbarHeight + 8 + 130 + 40
                hour: pageState.skyHour
                sunrise: pageState.sunriseHour
                noon: pageState.noonHour
                sunset: pageState.sunsetHour
                timeZone: pageState.zoneName
                enforceMinHeight: false
                minHeight: 200
                opacityDuration: 300

                // Where the title strip's and the app bar's texts and icons lie over the sky:
                // each takes the ink the sky there calls for.
                readonly property real stripHeight: FrameContext.windowToolbarHeight + 8 - 1
                Item {
                    id: appNameBand
                    x: LayoutMirroring.enabled ? parent.width - 12 - width : 12
                    y: (pageSky.stripHeight - height) / 2
                    width: Math.min(appNameMetrics.advanceWidth + 1, parent.width - 24)
                    height: appNameMetrics.height
                    TextMetrics {
                        id: appNameMetrics
                        font.family: Theme.fontFamily
                        font.pixelSize: 10
                        font.letterSpacing: 4
                        text: "Meridale".toUpperCase()
                    }
                }
                Item {
                    id: backBand
                    x: LayoutMirroring.enabled ? parent.width - width : 0
                    y: pageSky.stripHeight
                    width: 48
                    height: 40
                }
                // The part of the app bar's title its text covers.
                Item {
                    id: titleBand
                    objectName: "titleInkBand"
                    readonly property Item line: scaffold.appBar ? scaffold.appBar.row.titleItem : null
                    readonly property point at: line
                        ? (line.x, line.width, line.height, pageSky.width, scaffold.appBar.parent,
                           scaffold.appBar.y, scaffold.appBar.height,
                           line.mapToItem(pageSky, (line.width - width) / 2, (line.height - height) / 2))
                        : Qt.point(48, pageSky.stripHeight)
                    x: at.x
                    y: at.y
                    width: line ? Math.min(line.width, line.contentWidth) : 0
                    height: line ? line.contentHeight : 0
                }
                InkScrim {
                    anchors.fill: appNameBand
                    anchors.margins: -10
                    feather: 8
                    color: page.appNameInk.scrimColor
                    opacity: page.appNameInk.scrim
                    visible: opacity > 0
                }
                InkScrim {
                    anchors.fill: titleBand
                    anchors.margins: -10
                    feather: 8
                    color: page.titleInk.scrimColor
                    opacity: page.titleInk.scrim
                    visible: opacity > 0 && titleBand.width > 0
                }
            }
            Rectangle {
                width: parent.width
                height: 100
                gradient: Gradient {
                    GradientStop { position: 0; color: pageState.skyBottomColor }
                    GradientStop { position: 1; color: Qt.rgba(pageState.skyBottomColor.r, pageState.skyBottomColor.g, pageState.skyBottomColor.b, 0) }
                }
            }
        }

        CustomScaffold {
            id: scaffold
            anchors.fill: parent
            backgroundColor: "transparent"
            transparentTitleStrip: true
            hideAppBarDivider: true
            systemTitle: pageState.name
            titleColor: page.appNameInk.colors.onSurface
            appBar: AdaptiveAppBar {
                title: pageState.title
                backgroundColor: "transparent"
                themeMode: page.titleInk.lightInk ? TazelWellSurface.Dark : TazelWellSurface.Light
                leading: TazelBackButton {
                    themeMode: page.inkOver(backBand, true).lightInk ? TazelWellSurface.Dark : TazelWellSurface.Light
                }
            }

            Item {
                id: body
                anchors.fill: parent

                Column {
                    anchors.fill: parent
                    EntityCard {
                        id: card
                        objectName: "entityCard"
                        width: parent.width
                        entity: pageState.entity
                        store: provider.store
                        dark: page.dark
                        bodyHeight: 130
                        sliderHeight: 100
                        topWavePadding: 0
                        bottomWavePadding: 8
                        hideTimeDifference: false
                        hideTitle: true
                        showSky: false
                        inkSky: pageSky
                        rounded: false
                        borderRadius: 16
                        horizontalPadding: 16
                        readOnly: false
                        showSolarEvents: true
                        enableContextMenu: true
                        sliderSlid: function() { pageState.sliderSlid(false) }
                        customTimePicked: function() { pageState.customTimePicked(false) }
                    }
                    Flickable {
                        id: scroller
                        objectName: "detailsScroller"
                        // The time bar and the own card lie over the scroller's foot: the
                        // keyboard's focus is scrolled clear of them.
                        function coveredBottom() {
                            if (!bottom.visible) return 0
                            const foot = scroller.mapToItem(null, 0, scroller.height).y
                            return Math.max(0, foot - bottom.mapToItem(null, 0, 0).y)
                        }
                        width: Math.min(parent.width, 720)
                        x: (parent.width - width) / 2
                        height: parent.height - card.height
                        contentHeight: facts.height
                        boundsBehavior: Flickable.StopAtBounds
                        clip: true

                        Column {
                            id: facts
                            width: scroller.width

                            Item { width: 1; height: 16 }
                            Rectangle {
                                id: factsBox
                                objectName: "factsBox"
                                x: 16
                                width: parent.width - 32
                                height: factsColumn.height
                                radius: 16
                                color: "transparent"
                                border.width: 1
                                border.color: page.divider
                                Column {
                                    id: factsColumn
                                    width: parent.width
                                    EntityDetailsNameTile {
                                        objectName: "nameTile"
                                        width: parent.width
                                        colors: page.colors
                                        name: pageState.name
                                        photoUrl: pageState.photoUrl
                                        discColor: pageState.avatarColor
                                        glyph: pageState.avatarGlyph
                                        iconColor: pageState.avatarIconColor
                                    }
                                    Rectangle { visible: pageState.showLocationRow; width: parent.width; height: 1; color: page.divider }
                                    EntityInfoTile {
                                        objectName: "locationTile"
                                        visible: pageState.showLocationRow
                                        width: parent.width
                                        tileHeight: 42
                                        colors: page.colors
                                        label: pageState.locationLabel
                                        valueText: pageState.locationName
                                    }
                                    Rectangle { width: parent.width; height: 1; color: page.divider }
                                    EntityDetailsCoordinatesTile {
                                        objectName: "coordinatesTile"
                                        width: parent.width
                                        colors: page.colors
                                        texts: page.texts
                                        isMe: pageState.isMe
                                        coordinatesText: pageState.coordinatesText
                                        onSubmit: page.openCoordinates()
                                    }
                                    Rectangle { width: parent.width; height: 1; color: page.divider }
                                    EntityInfoTile {
                                        objectName: "timezoneTile"
                                        width: parent.width
                                        tileHeight: 42
                                        colors: page.colors
                                        label: page.texts.entityTimezoneLabel
                                        valueText: pageState.zoneText
                                    }
                                    Rectangle { width: parent.width; height: 1; color: page.divider }
                                    EntityDetailsOffsetTile {
                                        id: offsetTile
                                        objectName: "offsetTile"
                                        width: parent.width
                                        colors: page.colors
                                        texts: page.texts
                                        entity: pageState.entity
                                        Connections {
                                            target: pageState
                                            function onChanged() { offsetTile.revision++ }
                                        }
                                    }
                                    Rectangle { visible: pageState.hasSolarEvents; width: parent.width; height: 1; color: page.divider }
                                    EntitySunEventsTile {
                                        objectName: "sunEventsTile"
                                        visible: pageState.hasSolarEvents
                                        width: parent.width
                                        colors: page.colors
                                        texts: page.texts
                                        sunriseText: pageState.sunriseText
                                        noonText: pageState.noonText
                                        sunsetText: pageState.sunsetText
                                    }
                                    Rectangle { width: parent.width; height: 1; color: page.divider }
                                    EntityInfoTile {
                                        objectName: "timeDifferenceTile"
                                        width: parent.width
                                        tileHeight: 42
                                        colors: page.colors
                                        label: page.texts.entityTimeDifferenceLabel
                                        valueText: pageState.timeDifferenceText
                                        valueColor: pageState.timeDifferenceSign > 0 ? "#69F0AE"
                                                    : pageState.timeDifferenceSign < 0 ? "#FF5252" : undefined
                                    }
                                    Rectangle { width: parent.width; height: 1; color: page.divider }
                                    EntityDetailsTagsTile {
                                        objectName: "tagsTile"
                                        width: parent.width
                                        colors: page.colors
                                        texts: page.texts
                                        tags: pageState.tags
                                        countText: pageState.tagCountText
                                    }
                                }
                            }
                            Item { width: 1; height: 20 }
                            Text {
                                x: LayoutMirroring.enabled ? parent.width - width - 24 : 24
                                text: page.texts.entityActionsLabel
                                color: page.colors.onSurface
                                font.family: Theme.fontFamily
                                font.pixelSize: 14
                            }
                            Item { width: 1; height: 8 }
                            Rectangle {
                                objectName: "actionsBox"
                                x: 16
                                width: parent.width - 32
                                height: actions.height + 2
                                radius: 17
                                color: "transparent"
                                border.width: 1
                                border.color: Qt.rgba(page.colors.onSurface.r, page.colors.onSurface.g, page.colors.onSurface.b, 0.1)
                                clip: true
                                Column {
                                    id: actions
                                    x: 1; y: 1
                                    width: parent.width - 2
                                    EntityActionButton {
                                        objectName: "shareAction"
                                        width: parent.width
                                        colors: page.colors
                                        icon: "share"
                                        label: page.texts.entityUiShare
                                        tapAction: function() { page.share() }
                                    }
                                    Rectangle { visible: !pageState.isMe; width: parent.width; height: 1; color: page.divider }
                                    EntityActionButton {
                                        objectName: "editAction"
                                        visible: !pageState.isMe
                                        width: parent.width
                                        colors: page.colors
                                        icon: "edit"
                                        label: page.texts.entityEditTitle
                                        tapAction: function() { page.edit() }
                                    }
                                    Rectangle { visible: !pageState.isMe; width: parent.width; height: 1; color: page.divider }
                                    EntityActionButton {
                                        objectName: "deleteAction"
                                        visible: !pageState.isMe
                                        width: parent.width
                                        colors: page.colors
                                        color: page.colors.error
                                        icon: "delete"
                                        label: page.texts.entityDeleteEntryAction
                                        tapAction: function() { page.onDelete() }
                                    }
                                }
                            }
                            ThumbReachSpacer { minHeight: 180 }
                        }
                    }
                }

                Column {
                    id: bottom
                    objectName: "bottomBar"
                    visible: !pageState.isMe
                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                    TimeControlOverlay {
                        width: parent.width
                        height: 48
                        store: provider.store
                        entity: pageState.entity
                    }
                    EntityCard {
                        objectName: "myCard"
                        width: parent.width
                        entity: page.myEntity !== undefined ? page.myEntity : pageState.me
                        store: provider.store
                        dark: page.dark
                        bodyHeight: 110
                        sliderHeight: 60
                        topWavePadding: 0
                        bottomWavePadding: 8
                        hideTimeDifference: true
                        showSky: true
                        rounded: false
                        bottomSafeArea: true
                        borderRadius: ({topLeft: 16, topRight: 16, bottomRight: 0, bottomLeft: 0})
                        margin: 0
                        horizontalPadding: 14
                        readOnly: false
                        showSolarEvents: true
                        enableContextMenu: true
                        sliderSlid: function() { pageState.sliderSlid(true) }
                        customTimePicked: function() { pageState.customTimePicked(true) }
                    }
                }
            }
        }
    }

    Component { id: coordinateSheet; CoordinateInputDialog { themeMode: page.dark ? TazelWellSurface.Dark : TazelWellSurface.Light } }

    // "Delete Entity": Cancel closes with no answer, Delete (on the error colour) deletes.
    Popup {
        id: deleteDialog
        objectName: "deleteDialog"
        modal: true
        dim: true
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(360, parent ? parent.width - 48 : 360)
        padding: 24
        background: Rectangle { radius: 16; color: page.colors.surfaceContainerHigh }
        Column {
            width: parent.width
            spacing: 16
            Text {
                width: parent.width
                text: page.texts.entityDeleteDialogTitle
                color: page.colors.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 22
            }
            Text {
                width: parent.width
                text: page.texts.entityDeleteDialogMessage
                color: page.colors.onSurfaceVariant
                font.family: Theme.fontFamily
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                TazelTextButton {
                    objectName: "cancelDelete"
                    text: page.texts.homeCancelAction
                    foregroundColor: page.colors.primaryInk
                    action: function() { deleteDialog.close() }
                }
                TazelTextButton {
                    objectName: "confirmDelete"
                    text: page.texts.entityDeleteButton
                    foregroundColor: page.colors.onError
                    backgroundColor: page.colors.error
                    action: function() { return page.confirmDelete() }
                }
            }
        }
    }

    // A delete the cloud refused: the entry stays, and the user is told.
    Popup {
        id: deleteError
        objectName: "deleteError"
        property string message: ""
        modal: true
        dim: true
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(360, parent ? parent.width - 48 : 360)
        padding: 24
        background: Rectangle { radius: 16; color: page.colors.surfaceContainerHigh }
        Column {
            width: parent.width
            spacing: 16
            Text {
                width: parent.width
                text: page.texts.servicesUiError
                color: page.colors.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 22
            }
            Text {
                objectName: "deleteErrorMessage"
                width: parent.width
                text: deleteError.message
                color: page.colors.onSurfaceVariant
                font.family: Theme.fontFamily
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }
            TazelTextButton {
                anchors.right: parent.right
                text: page.texts.servicesUiDismiss
                foregroundColor: page.colors.primaryInk
                action: function() { deleteError.close() }
            }
        }
    }
}
