import QtQuick
import Qt5Compat.GraphicalEffects
import Meridale

// The frame the four call-to-action buttons share (PrimaryButton, SecondaryButton, GhostButton,
// LinkButton): the look of TazelButtonFace for the state, a row of icon (or spinner) and label,
// the press dip (Pressable) while not loading, the loading dim, and the press handler
// (TazelButtonPress). `action` may return a promise: past 100 ms of work the spinner shows.
// Without an action the button is disabled. Keyboard focus changes nothing of the look.
Item {
    id: button
    property int variant: TazelButtonFace.Primary
    property var action: null
    // When set (true or false) it decides the loading look instead of the button's own state.
    property var loading: undefined
    property bool hapticFeedback: false
    property string text: ""
    // A Material icon name; an icon-only button has no text.
    property string icon: ""
    property bool iconAtEnd: false
    // A picture (an SVG whose shapes have the id "ink") at the start instead of a font icon,
    // `iconSourceSize` square, its ink in `iconSourceColor` (the icon colour when unset).
    property url iconSource: ""
    property real iconSourceSize: iconSize
    property var iconSourceColor: undefined
    property string tooltip: ""
    // The key that does what the button does ("Ctrl+N"), shown in its tooltip.
    property string shortcut: ""
    // The primary button's `foregroundColor`, the others' `color`.
    property var foregroundColor: undefined
    property var gradientColors: []
    property var gradientStops: []
    property int shape: TazelButtonFace.Stadium
    property real radius: 16
    // The label's size; the variant's own by default.
    property real fontSize: face.fontSize
    // Frosted glass: blurs `backdrop` (the content behind the button) with sigma 10.
    property bool blurBackground: false
    property Item backdrop: null
    property var padding: undefined
    property int alignment: Qt.AlignHCenter
    property bool fillWidth: false
    // A label wider than the button takes a smaller size (down to 9 px) before it is elided.
    property bool shrinkToFit: false
    // The theme's visual density: 4 pixels a step, wider padding only, never below nothing.
    readonly property real density: Theme.visualDensity
    property real minimumSize: iconOnly && variant !== TazelButtonFace.Link
                               ? Math.max(0, face.iconButtonSize + 4 * density) : 0
    property alias themeMode: face.themeMode
    readonly property bool iconOnly: text === ""
    readonly property bool active: press.enabled
    readonly property alias press: press
    readonly property alias face: face
    readonly property alias well: well
    readonly property bool isLoading: press.isLoading
    readonly property real iconSize: iconOnly ? face.iconSize : face.iconSizeWithLabel
    readonly property real leftPad: padding !== undefined ? (padding.left !== undefined ? padding.left : padding)
                                    : iconOnly ? 0 : face.horizontalPadding + Math.max(0, 4 * density)
    readonly property real rightPad: padding !== undefined ? (padding.right !== undefined ? padding.right : padding)
                                     : iconOnly ? 0 : face.horizontalPadding + Math.max(0, 4 * density)
    readonly property real topPad: padding !== undefined ? (padding.top !== undefined ? padding.top : padding)
                                   : iconOnly ? 0 : Math.max(0, face.verticalPadding + 4 * density)
    readonly property real bottomPad: padding !== undefined ? (padding.bottom !== undefined ? padding.bottom : padding)
                                      : iconOnly ? 0 : Math.max(0, face.verticalPadding + 4 * density)
    readonly property var easeOutQuart: [0.25, 1, 0.5, 1, 1, 1]

    // From the parts' own sizes, so a label squeezed by a narrower button does not feed back.
    readonly property real sideParts: (lead.visible ? lead.width + 8 : 0) + (tail.visible ? tail.width + 8 : 0)
    implicitWidth: Math.max(minimumSize, leftPad + rightPad + (iconOnly ? Math.max(lead.visible ? lead.width : 0, tail.visible ? tail.width : 0)
                                                               : sideParts + label.implicitWidth))
    implicitHeight: Math.max(minimumSize, Math.max(iconSize, iconOnly ? 0 : label.implicitHeight) + topPad + bottomPad)

    TazelButtonPress {
        id: press
        action: button.action
        loading: button.loading
        hapticFeedback: button.hapticFeedback
    }

    Pressable {
        id: pressable
        anchors.fill: parent
        active: press.enabled && !press.isLoading
        // The resting look dims while loading; the link button never does.
        opacity: press.isLoading && button.variant !== TazelButtonFace.Link ? 0.5 : 1
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.BezierSpline; easing.bezierCurve: button.easeOutQuart } }

        Loader {
            id: blur
            objectName: "frost"
            anchors.fill: parent
            active: button.blurBackground && button.backdrop !== null
            // The software scene graph draws no shaders: a blurred copy made on the CPU instead.
            sourceComponent: button.GraphicsInfo.api === GraphicsInfo.Software ? softwareFrost : shaderFrost
        }
        Component {
            id: softwareFrost
            FrostedBackdrop {
                source: button.backdrop
                // The button's own place: the press dip scales what is inside, not this.
                sourceRect: {
                    button.x; button.y
                    return button.backdrop ? button.mapToItem(button.backdrop, 0, 0, button.width, button.height)
                                           : Qt.rect(0, 0, 0, 0)
                }
                sigma: 10
            }
        }
        Component {
            id: shaderFrost
            Item {
                ShaderEffectSource {
                    id: behind
                    anchors.fill: parent
                    visible: false
                    sourceItem: button.backdrop
                    sourceRect: button.backdrop ? button.mapToItem(button.backdrop, 0, 0, button.width, button.height)
                                                : Qt.rect(0, 0, 0, 0)
                    live: true
                }
                GaussianBlur {
                    id: blurred
                    anchors.fill: parent
                    source: behind
                    deviation: 10
                    radius: 20
                    samples: 41
                    visible: false
                }
                TazelButtonFace {
                    id: mask
                    anchors.fill: parent
                    variant: TazelButtonFace.Primary
                    shape: TazelButtonFace.Stadium
                }
                ShaderEffectSource {
                    id: maskTexture
                    sourceItem: mask
                    hideSource: true
                }
                OpacityMask {
                    anchors.fill: parent
                    source: blurred
                    maskSource: maskTexture
                }
            }
        }

        TazelButtonFace {
            id: face
            anchors.fill: parent
            variant: button.variant
            part: TazelButtonFace.Background
            disabled: !press.enabled
            pressed: well.pressed
            hovered: well.hovered
            loading: press.isLoading
            customColor: button.foregroundColor
            gradientColors: button.gradientColors
            gradientStops: button.gradientStops
            shape: button.variant === TazelButtonFace.Secondary ? TazelButtonFace.Stadium : button.shape
            radius: button.radius
        }

        TazelWell {
            id: well
            anchors.fill: parent
            themeMode: button.themeMode === TazelButtonFace.Light ? TazelWellSurface.Light
                       : button.themeMode === TazelButtonFace.Dark ? TazelWellSurface.Dark
                       : TazelWellSurface.InEffect
            // The button paints its own look: the well only brings input, focus and access.
            decorationColor: "transparent"
            action: press.enabled ? function() { press.handlePress() } : null
            tooltip: button.variant !== TazelButtonFace.Secondary ? ""
                     : button.shortcut !== "" ? button.tooltip + " (" + button.shortcut + ")" : button.tooltip
            Accessible.name: button.text !== "" ? button.text
                             : button.tooltip !== "" ? button.tooltip : button.Localization.nameOfIcon(button.icon)

            Row {
                id: content
                spacing: 8
                x: button.fillWidth && button.alignment === Qt.AlignLeft ? button.leftPad
                   : button.fillWidth && button.alignment === Qt.AlignRight ? parent.width - width - button.rightPad
                   : (parent.width - width) / 2
                anchors.verticalCenter: parent.verticalCenter

                Item {
                    id: lead
                    readonly property bool picture: button.iconSource.toString() !== ""
                    visible: press.isLoading || picture || (button.icon !== "" && !button.iconAtEnd)
                    width: picture ? button.iconSourceSize : button.iconSize
                    height: width
                    anchors.verticalCenter: parent.verticalCenter
                    TazelSpinner {
                        objectName: "loading"
                        visible: press.isLoading
                        anchors.centerIn: parent
                        width: parent.width - (button.iconOnly ? 4 : 2)
                        height: width
                        color: face.spinnerColor
                    }
                    TazelSvg {
                        visible: !press.isLoading && lead.picture
                        anchors.fill: parent
                        source: button.iconSource
                        colors: ({ ink: button.iconSourceColor !== undefined ? button.iconSourceColor
                                                                             : face.iconForeground })
                    }
                    TazelIcon {
                        visible: !press.isLoading && !lead.picture && button.icon !== "" && !button.iconAtEnd
                        anchors.centerIn: parent
                        name: button.icon
                        size: button.iconSize
                        color: face.iconForeground
                    }
                }
                Text {
                    id: label
                    visible: !button.iconOnly
                    text: button.text
                    color: face.foreground
                    font.family: Theme.fontFamily
                    font.pixelSize: button.fontSize
                    font.weight: Font.Medium
                    fontSizeMode: button.shrinkToFit ? Text.HorizontalFit : Text.FixedSize
                    minimumPixelSize: 9
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, Math.max(0, button.width - button.leftPad - button.rightPad
                                                            - button.sideParts))
                    anchors.verticalCenter: parent.verticalCenter
                }
                TazelIcon {
                    id: tail
                    visible: button.icon !== "" && button.iconAtEnd && !(button.iconOnly && press.isLoading)
                    name: button.icon
                    size: button.iconSize
                    color: face.iconForeground
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }

        TazelButtonFace {
            anchors.fill: parent
            variant: button.variant
            part: TazelButtonFace.Overlay
            disabled: face.disabled
            pressed: face.pressed
            hovered: face.hovered
            loading: face.loading
            themeMode: face.themeMode
            shape: face.shape
            radius: face.radius
        }
    }
}
