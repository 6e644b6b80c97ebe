import QtQuick
import Meridale

// No fill until hovered or pressed; for full-width rows (fillWidth, alignment, a Rectangle shape, iconAtEnd).
ButtonWidget {
    variant: TazelButtonFace.Ghost
}
