import QtQuick
import Meridale

// Invites the user to search differently or to write to support.
Column {
    id: block
    property string headline
    property var searchState
    property var colors: Theme.colors
    property int mode: TazelWellSurface.InEffect
    readonly property var texts: searchState ? searchState.texts : ({})

    topPadding: 8
    spacing: 8
    Text {
        width: parent.width
        text: block.headline
        color: block.colors.onSurface
        font.family: Theme.fontFamily
        font.pixelSize: 15
        font.weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    Text {
        width: parent.width
        text: block.texts.entityUiSearchTip || ""
        color: block.colors.onSurfaceVariant
        font.family: Theme.fontFamily
        font.pixelSize: 13
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 48
        height: 1
        color: block.colors.outlineVariant
    }
    Text {
        width: parent.width
        text: block.texts.entityUiContactSupportPrompt || ""
        color: block.colors.onSurfaceVariant
        font.family: Theme.fontFamily
        font.pixelSize: 13
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    TazelWell {
        id: link
        anchors.horizontalCenter: parent.horizontalCenter
        themeMode: block.mode
        shape: TazelWellSurface.Stadium
        color: "transparent"
        implicitWidth: linkRow.implicitWidth + 16
        implicitHeight: linkRow.implicitHeight + 12
        action: function() { block.searchState.sendMessage() }
        Accessible.name: block.texts.entityUiSendMessage || ""
        Row {
            id: linkRow
            anchors.centerIn: parent
            spacing: 4
            Text {
                text: block.texts.entityUiSendMessage || ""
                color: block.colors.primaryInk
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: Font.DemiBold
                anchors.verticalCenter: parent.verticalCenter
            }
            TazelIcon { name: "open_in_new"; size: 16; color: block.colors.primaryInk
                        anchors.verticalCenter: parent.verticalCenter }
        }
    }
}
