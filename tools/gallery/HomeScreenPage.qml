import QtQuick
import Meridale

// The home screen of a sample user: eight people and places, two tags in use.
Rectangle {
    id: page
    width: 420
    height: 900
    color: Theme.scaffoldBackground
    HomePageWrapper { anchors.fill: parent }
    OverlayLayer { anchors.fill: parent }
}
