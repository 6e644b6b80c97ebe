import QtQuick
import Meridale

// A tag found by the home search: the tag and how many entities carry it, fading up from 50 px
// below when first shown. A tap turns it into the home tag filter.
Item {
    id: result
    property string tag
    property HomeStore store: null
    property var tapAction: null
    readonly property int count: store ? (store.entityCount, store.tagCount(tag)) : 0
    implicitHeight: 56 + 8

    Rectangle {
        id: box
        x: 10
        y: 4
        width: parent.width - 20
        height: 56
        radius: 16
        color: Theme.colors.surfaceContainerHigh
        opacity: 0
        transform: Translate { id: rise; y: 50 }
        TazelWell {
            anchors.fill: parent
            color: "transparent"
            radius: 16
            action: result.tapAction
        }
        Row {
            anchors.verticalCenter: parent.verticalCenter
            x: 14
            spacing: 10
            TagChip { tag: result.tag; selected: true }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: String(result.count)
                color: Theme.colors.onSurface
                opacity: 0.7
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
        }
    }
    ParallelAnimation {
        running: true
        NumberAnimation { target: box; property: "opacity"; to: 1; duration: 350; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.25, 1, 0.5, 1, 1, 1] }
        NumberAnimation { target: rise; property: "y"; to: 0; duration: 350; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.25, 1, 0.5, 1, 1, 1] }
    }
}
