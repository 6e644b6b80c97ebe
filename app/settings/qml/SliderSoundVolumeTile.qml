import QtQuick
import QtQuick.Controls.Basic
import Meridale

// The tick's volume: 0 to 1 in 20 steps. A drag moves only the slider (with the slide haptic);
// its end stores the value and plays the tick at it.
Item {
    id: tile
    property int themeMode: TazelWellSurface.InEffect
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors
    readonly property bool active: AppSettings.sliderSoundEffects
    // The value while a drag is in progress; undefined otherwise.
    property var pending: undefined
    readonly property real shown: pending !== undefined ? pending : AppSettings.sliderSoundVolume
    readonly property string percentText: SettingsContext.percent(shown)

    implicitWidth: 320
    implicitHeight: 16 + titleRow.height + 4 + slider.height + 8
    opacity: active ? 1 : 0.5

    Item {
        id: titleRow
        x: 16
        y: 12
        width: tile.width - 32
        height: title.implicitHeight
        Text {
            id: title
            anchors.left: parent.left
            text: SettingsContext.texts.settingsSoundVolumeTitle || ""
            color: tile.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: Font.Medium
        }
        Text {
            objectName: "percent"
            anchors.right: parent.right
            anchors.verticalCenter: title.verticalCenter
            text: tile.percentText
            color: Qt.rgba(tile.colors.onSurface.r, tile.colors.onSurface.g, tile.colors.onSurface.b,
                           tile.active ? 0.7 : 0.35)
            font.family: Theme.fontFamily
            font.pixelSize: 12
        }
    }

    Slider {
        id: slider
        objectName: "volumeSlider"
        x: 8
        y: titleRow.y + titleRow.height + 4
        width: tile.width - 16
        from: 0
        to: 1
        stepSize: 0.05
        snapMode: Slider.SnapAlways
        enabled: tile.active
        value: tile.shown
        onMoved: {
            tile.pending = value
            SettingsContext.volumeSlid()
        }
        onPressedChanged: {
            if (pressed || tile.pending === undefined) return
            const chosen = tile.pending
            tile.pending = undefined
            SettingsContext.setSoundVolume(chosen)
        }
        background: Rectangle {
            x: slider.leftPadding
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: slider.availableWidth
            height: 5
            radius: 2.5
            color: Qt.rgba(tile.colors.primary.r, tile.colors.primary.g, tile.colors.primary.b, 0.24)
            Rectangle {
                width: slider.visualPosition * parent.width
                height: parent.height
                radius: 2.5
                color: tile.colors.primary
            }
        }
        handle: Rectangle {
            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: 18
            height: 18
            radius: 9
            color: tile.colors.primary
            Rectangle {
                visible: slider.pressed
                anchors.bottom: parent.top
                anchors.bottomMargin: 6
                anchors.horizontalCenter: parent.horizontalCenter
                width: bubble.implicitWidth + 12
                height: bubble.implicitHeight + 6
                radius: 6
                color: tile.colors.primary
                Text {
                    id: bubble
                    anchors.centerIn: parent
                    text: tile.percentText
                    color: tile.colors.onPrimary
                    font.family: Theme.fontFamily
                    font.pixelSize: 11
                }
            }
        }
    }
}
