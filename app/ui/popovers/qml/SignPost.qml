import QtQuick
import Meridale

// The control a tutorial sign rings: put the control inside. Registers the sign with the
// SignPostOverlay above it one frame after it is shown.
SignPostBase {
    implicitWidth: childrenRect.width
    implicitHeight: childrenRect.height
}
