import QtQuick
import Meridale

// Where the entity's picture comes from: Icon, Contact (with a contact link), Uploaded (with a
// picture of its own) and Pick Image, three to a row. Picking or dropping a picture uploads it
// through the page's form state; the sheet then closes with "custom". A card closes it with its
// source, the close button with none.
Item {
    id: content
    property BottomSheetRoute sheet
    property string photoSource: "icon"
    property var entity: null
    // The page's form state, which uploads (and on the edit page writes) the picture.
    property var formState: null
    property var texts: ({})
    property var colors: Theme.colors
    property bool dragging: false
    readonly property var currentEntity: { AppManager.entities; formState && formState.entity; return EntityOptions.current(formState ? formState.entity : entity) }
    readonly property var options: EntityOptions.photoOptions(currentEntity)
    readonly property string uploadedUrl: currentEntity && currentEntity.photoUrl ? currentEntity.photoUrl : ""
    readonly property var cards: {
        const list = []
        for (const option of options) {
            if (option.source === "custom") {
                if (uploadedUrl !== "") list.push({kind: "uploaded", source: "custom", photoUrl: uploadedUrl})
                list.push({kind: "pick", source: "", photoUrl: ""})
            } else {
                list.push({kind: option.source, source: option.source, photoUrl: option.photoUrl})
            }
        }
        return list
    }

    function answer(value) { if (sheet) sheet.close(value) }
    function uploaded(ok) { if (ok) answer("custom") }

    implicitWidth: 360
    implicitHeight: column.implicitHeight + 48

    Column {
        id: column
        x: 24; y: 24
        width: parent.width - 48
        spacing: 16
        SheetHeader {
            width: parent.width
            icon: "photo"
            title: content.texts.entityUiPhotoOptions || ""
            colors: content.colors
            onCloseRequested: content.answer(undefined)
        }
        Item {
            width: parent.width
            height: grid.implicitHeight + description.implicitHeight + 16
            Text {
                id: description
                width: parent.width
                text: content.texts.entityUiPhotoOptionsDescription || ""
                color: content.colors.onSurfaceVariant
                font.family: Theme.fontFamily
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }
            Grid {
                id: grid
                anchors { top: description.bottom; topMargin: 16 }
                columns: 3
                spacing: 16
                readonly property real cell: (column.width - 32) / 3
                Repeater {
                    model: content.cards
                    delegate: SelectionCard {
                        required property var modelData
                        objectName: "photo_" + modelData.kind
                        width: grid.cell
                        height: grid.cell / 0.8
                        colors: content.colors
                        selected: modelData.source !== "" && modelData.source === content.photoSource
                        onTapped: {
                            if (modelData.kind === "pick") {
                                if (content.formState) content.formState.pickImage(content, true).then(content.uploaded)
                            } else {
                                content.answer(modelData.source)
                            }
                        }
                        Column {
                            anchors.centerIn: parent
                            spacing: 8
                            Item {
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: 80; height: 80
                                Rectangle {
                                    anchors.fill: parent
                                    radius: 40
                                    color: modelData.kind === "icon" ? Qt.rgba(content.colors.secondary.r, content.colors.secondary.g, content.colors.secondary.b, 0.2)
                                                                     : Qt.rgba(content.colors.onSurface.r, content.colors.onSurface.g, content.colors.onSurface.b, 0.08)
                                }
                                TazelIcon {
                                    anchors.centerIn: parent
                                    visible: modelData.kind !== "contact"
                                    name: modelData.kind === "icon" ? "face" : "photo_camera"
                                    size: 32
                                    color: content.colors.onSurfaceVariant
                                }
                                UniversalImage {
                                    objectName: "picture_" + modelData.kind
                                    anchors.fill: parent
                                    circle: true
                                    visible: modelData.photoUrl !== ""
                                    source: modelData.photoUrl
                                }
                            }
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: modelData.kind === "icon" ? (content.texts.entityIconLabel || "")
                                      : modelData.kind === "contact" ? (content.texts.entityUiSourceContact || "")
                                      : modelData.kind === "uploaded" ? (content.texts.entityUiPhotoUploaded || "")
                                      : (content.texts.entityUiPickImage || "")
                                color: content.colors.onSurface
                                font.family: Theme.fontFamily
                                font.pixelSize: 14
                            }
                        }
                    }
                }
            }
            DropArea {
                anchors.fill: parent
                onEntered: function(drag) {
                    const ok = content.formState !== null && content.formState.allowDrop(drag.urls, drag.formats, drag.supportedActions)
                    drag.accepted = ok
                    if (ok) content.dragging = true
                }
                onExited: content.dragging = false
                onDropped: function(drop) {
                    content.dragging = false
                    if (!content.formState) return
                    drop.acceptProposedAction()
                    const data = {}
                    for (const format of drop.formats)
                        if (format.startsWith("image/")) data[format] = drop.getDataAsArrayBuffer(format)
                    const urls = drop.urls
                    Qt.callLater(function() { content.formState.dropImage(content, urls, data).then(content.uploaded) })
                }
            }
            DropOverlay {
                objectName: "dropOverlay"
                anchors.fill: parent
                anchors.margins: 6
                visible: content.dragging
                colors: content.colors
                text: content.texts.entityUiDropImageToUpload || ""
            }
        }
    }
}
