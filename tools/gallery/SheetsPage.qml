import QtQuick
import Meridale

// A bottom sheet resting over a page, for one of the two themes.
Rectangle {
    id: page
    property bool dark: false
    // "sample", "tall" (content taller than the page, scrolling in the sheet), "denied" or
    // "blocked" (the permission sheets).
    property string kind: "sample"
    readonly property var colors: dark ? Theme.darkColors : Theme.lightColors
    readonly property int mode: dark ? TazelWellSurface.Dark : TazelWellSurface.Light
    function noop() {}

    width: 360
    height: 460
    color: colors.surface

    Column {
        x: 16
        y: 16
        spacing: 8
        Text {
            text: "Sheets"
            color: page.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }
        Repeater {
            model: 4
            Rectangle {
                width: 328
                height: 56
                radius: 12
                color: page.colors.surfaceContainerHigh
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 12
                    text: ["Lisbon", "Nairobi", "Osaka", "Santiago"][index]
                    color: page.colors.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                }
            }
        }
    }

    BottomSheetHost {
        id: host
        anchors.fill: parent
        toolbarHeight: 28
        themeMode: page.dark ? BottomSheetHost.Dark : BottomSheetHost.Light
    }

    Component {
        id: sample
        Column {
            property BottomSheetRoute sheet
            padding: 20
            spacing: 12
            Text {
                text: "Remind me"
                color: page.colors.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 20
                font.weight: Font.DemiBold
            }
            Text {
                width: 320
                wrapMode: Text.Wrap
                text: "A sheet rises from the bottom edge over a dimmed page and stays clear of the title strip."
                color: page.colors.onSurface
                opacity: 0.7
                font.family: Theme.fontFamily
                font.pixelSize: 16
            }
            TazelTextButton { themeMode: page.mode; text: "Close"; action: page.noop
                              backgroundColor: page.colors.surfaceContainerHigh }
        }
    }

    Component {
        id: tall
        Column {
            property BottomSheetRoute sheet
            padding: 20
            spacing: 12
            Text {
                text: "Every zone"
                color: page.colors.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 20
                font.weight: Font.DemiBold
            }
            Repeater {
                model: ["Lisbon", "Nairobi", "Osaka", "Santiago", "Reykjavik", "Auckland", "Lima", "Oslo", "Dakar"]
                Text {
                    required property string modelData
                    text: modelData
                    color: page.colors.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                }
            }
            TazelTextButton { themeMode: page.mode; text: "Close"; action: page.noop
                              backgroundColor: page.colors.surfaceContainerHigh }
        }
    }

    Component {
        id: permission
        PermissionDeniedBottomSheet {}
    }

    Component.onCompleted: {
        const blocked = page.kind === "blocked"
        const route = page.kind === "sample" || page.kind === "tall"
            ? Sheets.showStupidBottomSheet(host, page.kind === "tall" ? tall : sample, {})
            : Sheets.showStupidBottomSheet(host, permission, {}, {
                colors: page.colors,
                themeMode: page.dark ? TazelButtonFace.Dark : TazelButtonFace.Light,
                message: blocked
                    ? "Notifications are blocked for Meridale. Enable them in system settings to receive reminders."
                    : "Notifications are turned off, so reminders cannot be delivered on this device. Enable them to get notified at the time you picked.",
                buttonLabel: blocked ? "Open Settings" : "Retry",
                icon: blocked ? "error_outline" : "warning_amber",
                iconColor: blocked ? "#F44336" : page.colors.primary
            })
        if (route) route.jumpOpen()
    }
}
