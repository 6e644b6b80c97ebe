import QtQuick

// The pages' switch between loading, error and content: the new view rises 30 px into place
// while it fades in, over 300 ms, on a transparent fill.
Item {
    id: switcher
    property string status: ""
    default property alias content: stage.data

    onStatusChanged: entrance.restart()

    Item {
        id: stage
        width: switcher.width
        height: switcher.height
    }
    ParallelAnimation {
        id: entrance
        NumberAnimation { target: stage; property: "opacity"; from: 0; to: 1; duration: 300; easing.type: Easing.InOutCubic }
        NumberAnimation { target: stage; property: "y"; from: 30; to: 0; duration: 300; easing.type: Easing.OutCubic }
    }
}
