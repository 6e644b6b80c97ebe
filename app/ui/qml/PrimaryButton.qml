import QtQuick
import Meridale

// The main action: a pill with a gradient of the primary colour (300 resting, 400 with a white overlay when hovered or pressed).
ButtonWidget {
    variant: TazelButtonFace.Primary
}
