import QtQuick

// The material page transition of the navigators: the incoming page fades in while rising 8 % of
// the height; a popped page fades out while sinking. Zoom pages use the kit's
// TazelZoomTransitions.
QtObject {
    id: transitions
    property int materialDuration: 300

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
}
