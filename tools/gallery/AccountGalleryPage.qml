import QtQuick
import Meridale

// The account page of an e-mail user who has not verified the address yet, linked to e-mail and
// Google, with Apple left to link. The page follows the application's theme; `dark` is only
// there for --page, which shows every page twice.
Rectangle {
    property bool dark: false
    width: 420
    height: 900
    color: Theme.colors.surface
    clip: true
    AccountPage { anchors.fill: parent }
}
