import QtQuick
import Meridale

// The zoom page transition for a StackView: a pushed page grows from 85 % while it fades in, the
// page it covers grows to 105 % and fades out; a popped page shrinks to 90 % and fades out, the
// page it uncovers settles from 110 % at full opacity. No scrim. See ZoomTransition (C++) for
// the snapshots and the shared "app-title".
//
//     StackView {
//         TazelZoomTransitions { id: zoom }
//         pushEnter: zoom.pushEnter
//         pushExit: zoom.pushExit
//         popEnter: zoom.popEnter
//         popExit: zoom.popExit
//         replaceEnter: zoom.pushEnter
//         replaceExit: zoom.pushExit
//     }
QtObject {
    id: zoom
    // Each way, as the route table gives it.
    property int duration: 300

    readonly property Transition pushEnter: Transition {
        SequentialAnimation {
            PropertyAction { property: "ZoomTransition.role"; value: ZoomTransition.Pushed }
            PropertyAction { property: "ZoomTransition.progress"; value: 0 }
            PropertyAction { property: "ZoomTransition.running"; value: true }
            NumberAnimation { property: "ZoomTransition.progress"; from: 0; to: 1; duration: zoom.duration }
            PropertyAction { property: "ZoomTransition.running"; value: false }
        }
    }
    readonly property Transition pushExit: Transition {
        SequentialAnimation {
            PropertyAction { property: "ZoomTransition.role"; value: ZoomTransition.Covered }
            PropertyAction { property: "ZoomTransition.progress"; value: 0 }
            PropertyAction { property: "ZoomTransition.running"; value: true }
            NumberAnimation { property: "ZoomTransition.progress"; from: 0; to: 1; duration: zoom.duration }
            PropertyAction { property: "ZoomTransition.running"; value: false }
        }
    }
    readonly property Transition popEnter: Transition {
        SequentialAnimation {
            PropertyAction { property: "ZoomTransition.role"; value: ZoomTransition.Uncovered }
            PropertyAction { property: "ZoomTransition.progress"; value: 0 }
            PropertyAction { property: "ZoomTransition.running"; value: true }
            NumberAnimation { property: "ZoomTransition.progress"; from: 0; to: 1; duration: zoom.duration }
            PropertyAction { property: "ZoomTransition.running"; value: false }
        }
    }
    readonly property Transition popExit: Transition {
        SequentialAnimation {
            PropertyAction { property: "ZoomTransition.role"; value: ZoomTransition.Popped }
            PropertyAction { property: "ZoomTransition.progress"; value: 0 }
            PropertyAction { property: "ZoomTransition.running"; value: true }
            NumberAnimation { property: "ZoomTransition.progress"; from: 0; to: 1; duration: zoom.duration }
            PropertyAction { property: "ZoomTransition.running"; value: false }
        }
    }
}
