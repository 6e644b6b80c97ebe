import QtQuick
import Meridale

// The view of "/home": one visit's time controls and home store over the page, which sits in
// the sign-post overlay of its two signs ("add_new", "slider"). The store's mirror ends with
// the route.
HomeVisit {
    id: visit
    property var routeState: null

    SignPostOverlay {
        id: signs
        anchors.fill: parent
        HomePage {
            anchors.fill: parent
            store: visit.homeStore
            timeControls: visit.timeControls
            signs: signs
        }
    }
}
