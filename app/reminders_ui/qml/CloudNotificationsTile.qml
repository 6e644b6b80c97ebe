import QtQuick
import Meridale

// "Sync reminders to my devices": the setting "cloud_notifications" (ticked when absent), the
// default delivery of new reminders.
ReminderCheckTile {
    colors: Theme.colors
    checked: AppSettings.cloudNotifications
    title: texts.title
    subtitle: texts.subtitle
    readonly property var texts: Reminders.cloudTileTexts(this)
    onToggled: (value) => AppSettings.cloudNotifications = value
}
