import QtQuick
import Meridale

// The licences of every third-party component we ship: the program's name, version, logo and
// legal notice, then one entry per component that opens its licence text.
Item {
    id: page
    property int themeMode: TazelWellSurface.InEffect
    property var routeState
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors
    readonly property var texts: InfoContext.texts
    readonly property var licenses: InfoContext.licenses()
    // The entry whose licence text is open (-1: the list).
    property int opened: -1

    Component.onCompleted: {
        InfoContext.logScreenView("TazelLicensePage", "Licenses")
        InfoContext.requestPackageInfo()
    }

    CustomScaffold {
        anchors.fill: parent
        themeMode: page.themeMode
        systemTitle: page.texts.settingsLicensesTitle || ""
        appBar: AdaptiveAppBar { themeMode: page.themeMode }

        Flickable {
            id: scroller
            objectName: "licenseList"
            anchors.fill: parent
            visible: page.opened < 0
            contentHeight: column.height + 32
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: column
                y: 16
                width: Math.min(600, scroller.width - 32)
                x: (scroller.width - width) / 2
                spacing: 4

                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: page.texts.settingsLicensesTitle || ""
                    color: page.colors.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 22
                    font.weight: Font.DemiBold
                }
                Item { width: 1; height: 12 }
                Text {
                    objectName: "appName"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: page.texts.appName || ""
                    color: page.colors.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 20
                    font.weight: Font.Bold
                }
                Image {
                    objectName: "appIcon"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 64
                    height: 64
                    sourceSize: Qt.size(128, 128)
                    fillMode: Image.PreserveAspectCrop
                    source: "qrc:/meridale/info/meridale_logo.svg"
                }
                Text {
                    objectName: "appVersion"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: InfoContext.versionText
                    color: page.colors.onSurface
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                }
                Text {
                    objectName: "legalese"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: InfoContext.legalese
                    color: page.colors.onSurfaceVariant
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }
                Item { width: 1; height: 16 }

                Repeater {
                    model: page.licenses
                    delegate: SettingsNavTile {
                        required property var modelData
                        required property int index
                        objectName: "license_" + index
                        width: column.width
                        themeMode: page.themeMode
                        leadingShown: false
                        roundedTop: true
                        roundedBottom: true
                        title: modelData.name
                        subtitle: [modelData.package, modelData.version].filter(s => s !== "").join(" · ")
                        tap: () => page.opened = index
                    }
                }
            }
        }

        // One licence's text.
        Item {
            id: detail
            objectName: "licenseText"
            anchors.fill: parent
            visible: page.opened >= 0
            readonly property var entry: page.opened >= 0 ? page.licenses[page.opened] : null

            SettingsNavTile {
                id: back
                objectName: "licenseBack"
                width: parent.width
                themeMode: page.themeMode
                leadingIcon: LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"
                trailingShown: false
                title: detail.entry ? detail.entry.name : ""
                subtitle: detail.entry ? [detail.entry.package, detail.entry.version]
                                         .filter(s => s !== "").join(" · ") : ""
                tap: () => page.opened = -1
            }
            Flickable {
                id: textScroller
                anchors.top: back.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                contentHeight: body.height + 32
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                TextEdit {
                    id: body
                    x: 16
                    y: 16
                    width: textScroller.width - 32
                    readOnly: true
                    selectByMouse: true
                    text: detail.entry ? detail.entry.license : ""
                    color: page.colors.onSurface
                    font.family: "monospace"
                    font.pixelSize: 12
                    wrapMode: TextEdit.Wrap
                }
            }
        }
    }
}
