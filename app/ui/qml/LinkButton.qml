import QtQuick
import Meridale

// Text only; the label takes the primary colour when hovered or pressed, the icon when hovered.
ButtonWidget {
    variant: TazelButtonFace.Link
}
