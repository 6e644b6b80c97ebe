import QtQuick
import Meridale

// A picture from the network or the assets, covering its box. While a remote picture loads the
// placeholder shows; when it arrives the placeholder fades out (100 ms, ease-out) and the picture
// fades in (100 ms, ease-in). On failure the error view shows.
Item {
    id: image
    property string source: ""
    property int cacheWidth: 0
    property bool circle: false
    property Component placeholder: null
    property Component errorView: null
    readonly property int status: surface.status

    UniversalImageSurface {
        id: surface
        anchors.fill: parent
        source: image.source
        cacheWidth: image.cacheWidth
        circle: image.circle
        opacity: status === UniversalImageSurface.Ready ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 100; easing.type: Easing.InCubic } }
    }
    Loader {
        anchors.fill: parent
        active: image.placeholder !== null && opacity > 0
        sourceComponent: image.placeholder
        opacity: surface.status === UniversalImageSurface.Loading ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 100; easing.type: Easing.OutCubic } }
    }
    Loader {
        anchors.fill: parent
        active: image.errorView !== null && surface.status === UniversalImageSurface.Error
        sourceComponent: image.errorView
    }
}
