import QtQuick
import Meridale

// The reminders page: the upcoming reminders as cards over their skies, newest fire time last;
// a card's menu edits it in the set-reminder sheet or deletes it after a confirmation.
CustomScaffold {
    id: page
    property int mode: TazelWellSurface.InEffect
    readonly property alias pageState: pageState
    readonly property var texts: pageState.texts

    themeMode: mode
    systemTitle: texts.pageTitle
    appBar: AdaptiveAppBar {
        themeMode: page.mode
        title: page.texts.pageTitle || ""
        leading: TazelBackButton { themeMode: page.mode }
    }

    RemindersPageState { id: pageState }

    function confirmDelete(row, reminderId) {
        const route = Sheets.showStupidBottomSheet(page, deleteSheet, {}, {
            title: texts.deleteTitle, message: pageState.deleteMessage(row),
            actionLabel: texts.delete })
        if (!route) return
        route.finished.connect(function(result) {
            if (result === true && page && pageState) pageState.cancelReminder(reminderId)
        })
    }

    Component {
        id: deleteSheet
        ConfirmationBottomSheet { themeMode: page.mode }
    }

    Item {
        anchors.fill: parent

        Column {
            objectName: "emptyView"
            visible: pageState.count === 0
            anchors.centerIn: parent
            width: parent.width - 80
            spacing: 0
            TazelIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "notifications_none"
                size: 48
                color: Qt.rgba(page.colors.onSurface.r, page.colors.onSurface.g, page.colors.onSurface.b, 0.3)
            }
            Item { width: 1; height: 16 }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: page.texts.emptyTitle || ""
                color: page.colors.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 20
                font.weight: Font.Medium
            }
            Item { width: 1; height: 8 }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: page.texts.emptyDescription || ""
                color: Qt.rgba(page.colors.onSurface.r, page.colors.onSurface.g, page.colors.onSurface.b, 0.6)
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
        }

        ListView {
            id: list
            objectName: "reminderList"
            visible: pageState.count > 0
            anchors { fill: parent; leftMargin: 16; rightMargin: 16 }
            topMargin: 16
            bottomMargin: 24
            spacing: 12
            clip: true
            model: pageState
            delegate: ReminderCard {
                required property int index
                required property var model
                name: model.name
                targetLine: model.targetLine
                cloudEnabled: model.cloudEnabled
                deliveryLabel: model.deliveryLabel
                deliveryTooltip: model.deliveryTooltip
                title: model.title
                note: model.note
                fireHour: model.fireHour
                clockText: model.clockText
                clockSuffix: model.clockSuffix
                avatarKind: model.avatarKind
                avatar: model.avatar
                width: list.width
                colors: page.colors
                texts: page.texts
                onEditRequested: pageState.edit(page, index)
                onDeleteRequested: page.confirmDelete(index, model.reminderId)
            }
        }
    }
}
