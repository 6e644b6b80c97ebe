import QtQuick
import Meridale
import Gallery

// The reminder views: the set-reminder sheet on a passed time, its confirmation, the details
// sheet, and the reminders page with cards and empty.
Row {
    id: page
    property bool dark: false
    readonly property int mode: dark ? TazelWellSurface.Dark : TazelWellSurface.Light

    Repeater {
        model: ["new", "saved", "details"]
        Rectangle {
            required property string modelData
            width: 420
            height: 760
            color: Theme.scaffoldBackground
            Text {
                x: 16
                y: 16
                text: "Reminder sheet (" + parent.modelData + ")"
                color: Theme.colors.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 18
                font.weight: Font.DemiBold
            }
            BottomSheetHost {
                id: host
                anchors.fill: parent
                toolbarHeight: 28
                themeMode: page.dark ? BottomSheetHost.Dark : BottomSheetHost.Light
            }
            Component.onCompleted: RemindersSample.showSheet(host, modelData)
        }
    }
    Repeater {
        model: [false, true]
        Rectangle {
            required property bool modelData
            width: 420
            height: 760
            color: Theme.scaffoldBackground
            // Made once the sample has provided the reminders services the page reads.
            Loader {
                anchors.fill: parent
                active: RemindersSample !== null
                sourceComponent: RemindersSettingsPage {
                    mode: page.mode
                }
                onLoaded: RemindersSample.fillPage(item.pageState, parent.modelData)
            }
        }
    }
}
