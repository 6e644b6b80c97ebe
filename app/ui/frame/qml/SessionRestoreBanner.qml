import QtQuick
import Meridale

// A raised card over every page while the signed-in session could not be restored: dismiss it,
// or sign in again. Empty and zero-sized otherwise.
Item {
    id: banner
    property int themeMode: TazelWellSurface.InEffect
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors
    readonly property bool shown: FrameContext.sessionRestoreFailed

    visible: shown
    implicitHeight: shown ? column.implicitHeight + 32 : 0
    height: implicitHeight

    ElevatedCard {
        x: -shadowMargin
        y: -shadowMargin
        width: parent.width + 2 * shadowMargin
        height: parent.height + 2 * shadowMargin
        visible: banner.shown
        color: banner.colors.surfaceContainer
        borderColor: Qt.rgba(banner.colors.surfaceContainerHigh.r, banner.colors.surfaceContainerHigh.g,
                             banner.colors.surfaceContainerHigh.b, 0.8)
    }
    Column {
        id: column
        visible: banner.shown
        x: 16
        y: 16
        width: parent.width - 32
        Row {
            width: parent.width
            spacing: 8
            TazelIcon {
                id: cloud
                name: "cloud_off_rounded"
                size: 24
                color: banner.colors.onSurfaceVariant
            }
            Text {
                objectName: "bannerTitle"
                width: parent.width - cloud.width - 8
                anchors.verticalCenter: cloud.verticalCenter
                text: FrameContext.texts.servicesUiSessionRestoreTitle || ""
                color: banner.colors.onSurface
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: Font.DemiBold
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
        Item { width: 1; height: 8 }
        Text {
            objectName: "bannerMessage"
            width: parent.width
            text: FrameContext.texts.servicesUiSessionRestoreMessage || ""
            color: banner.colors.onSurfaceVariant
            font.family: Theme.fontFamily
            font.pixelSize: 14
            lineHeight: 1.35
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 16 }
        Row {
            anchors.right: parent.right
            spacing: 8
            SecondaryButton {
                objectName: "dismissButton"
                themeMode: banner.themeMode
                text: FrameContext.texts.servicesUiDismiss || ""
                hapticFeedback: true
                action: () => FrameContext.dismissSessionRestoreNotice()
            }
            PrimaryButton {
                objectName: "signInButton"
                themeMode: banner.themeMode
                text: FrameContext.texts.shellSessionRestoreSignInAction || ""
                hapticFeedback: true
                action: () => AppRouter.pushNamed("/sign-in")
            }
        }
    }
}
