import QtQuick

// Page transitions of the navigators. Material: the incoming page fades in while rising 8 % of
// the height; a popped page fades out while sinking. Zoom: the incoming page grows from 85 %
// while fading in, 300 ms each way.
QtObject {
    id: transitions
    property int materialDuration: 300
    property int zoomDuration: 300

    readonly property Transition materialEnter: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: transitions.materialDuration; easing.type: Easing.OutCubic }
            NumberAnimation { property: "y"; from: (target ? target.height * 0.08 : 0); to: 0; duration: transitions.materialDuration; easing.type: Easing.OutCubic }
        }
    }
    readonly property Transition materialExit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 1; duration: transitions.materialDuration }
    }
    readonly property Transition materialPopEnter: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 1; duration: transitions.materialDuration }
    }
    readonly property Transition materialPopExit: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: transitions.materialDuration; easing.type: Easing.InCubic }
            NumberAnimation { property: "y"; from: 0; to: (target ? target.height * 0.08 : 0); duration: transitions.materialDuration; easing.type: Easing.InCubic }
        }
    }

    readonly property Transition zoomEnter: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: transitions.zoomDuration; easing.type: Easing.OutCubic }
            NumberAnimation { property: "scale"; from: 0.85; to: 1; duration: transitions.zoomDuration; easing.type: Easing.OutCubic }
        }
    }
    readonly property Transition zoomExit: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: transitions.zoomDuration }
            NumberAnimation { property: "scale"; from: 1; to: 1.05; duration: transitions.zoomDuration }
        }
    }
    readonly property Transition zoomPopEnter: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 1; to: 1; duration: transitions.zoomDuration }
            NumberAnimation { property: "scale"; from: 1.1; to: 1; duration: transitions.zoomDuration; easing.type: Easing.OutCubic }
        }
    }
    readonly property Transition zoomPopExit: Transition {
        ParallelAnimation {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: transitions.zoomDuration }
            NumberAnimation { property: "scale"; from: 1; to: 0.9; duration: transitions.zoomDuration }
        }
    }
}
