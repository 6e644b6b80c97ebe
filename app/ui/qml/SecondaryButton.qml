import QtQuick
import Meridale

// A translucent pill of the on-surface colour, also a round icon button (no text); blurBackground frosts what lies behind it.
ButtonWidget {
    variant: TazelButtonFace.Secondary
}
