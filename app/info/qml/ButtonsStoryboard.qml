import QtQuick
import Meridale

// A developer showcase of the kit's buttons, one of each kind and variant. The actions do
// nothing or change only the page's own flags.
Item {
    id: page
    property int themeMode: TazelWellSurface.InEffect
    property var routeState
    readonly property var colors: themeMode === TazelWellSurface.Light ? Theme.lightColors
                                  : themeMode === TazelWellSurface.Dark ? Theme.darkColors
                                  : Theme.colors
    // Shown by both loading buttons.
    property bool loading: false
    // What the asynchronous button answers next, inverted on every press.
    property bool result: false
    readonly property var none: function() {}
    property int asyncDelay: 2000

    // Waits 2 s, then flips the result and answers it: success, error, success, ...
    function asyncPress() {
        return new Promise(function(resolve) {
            const timer = waitTimer.createObject(page, {interval: page.asyncDelay})
            timer.triggered.connect(function() {
                timer.destroy()
                page.result = !page.result
                resolve(page.result)
            })
            timer.start()
        })
    }

    Component { id: waitTimer; Timer {} }

    CustomScaffold {
        anchors.fill: parent
        themeMode: page.themeMode

        Flickable {
            id: scroller
            anchors.fill: parent
            contentHeight: column.height + 64
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: column
                objectName: "storyboard"
                x: 32
                y: 32
                width: scroller.width - 64
                spacing: 16

                TazelWell {
                    objectName: "well"
                    themeMode: page.themeMode
                    radius: 16
                    width: wellLabel.implicitWidth + 32
                    height: wellLabel.implicitHeight + 32
                    action: page.none
                    Text {
                        id: wellLabel
                        anchors.centerIn: parent
                        text: "TazelWell"
                        color: page.colors.onSurface
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                    }
                }
                TazelTextButton {
                    objectName: "textButton"
                    themeMode: page.themeMode
                    text: "TazelTextButton"
                    action: page.none
                }
                TazelTextButton {
                    objectName: "textIconButton"
                    themeMode: page.themeMode
                    text: "TazelTextButton.icon"
                    icon: "add"
                    foregroundColor: page.colors.onPrimary
                    backgroundColor: page.colors.primary
                    action: page.none
                }
                TazelLoadingButton {
                    objectName: "loadingButton"
                    themeMode: page.themeMode
                    text: "TazelLoadingButton"
                    loading: page.loading
                    action: () => page.loading = !page.loading
                }
                TazelAsyncButton {
                    objectName: "asyncButton"
                    themeMode: page.themeMode
                    text: "TazelAsyncButton"
                    operation: () => page.asyncPress()
                }
                TazelIconButton {
                    objectName: "iconButton"
                    themeMode: page.themeMode
                    icon: "add"
                    action: page.none
                }
                TazelTextButton {
                    objectName: "outlinedTextButton"
                    themeMode: page.themeMode
                    text: "TazelTextButton Outlined"
                    borderColor: page.colors.primary
                    borderWidth: 1
                    radius: 12
                    action: page.none
                }
                TazelTextButton {
                    objectName: "outlinedTextIconButton"
                    themeMode: page.themeMode
                    text: "TazelTextButton.icon Outlined"
                    icon: "add"
                    foregroundColor: page.colors.onPrimary
                    backgroundColor: page.colors.primary
                    borderColor: "#f44336"
                    borderWidth: 3
                    radius: 50
                    action: page.none
                }
                TazelLoadingButton {
                    objectName: "outlinedLoadingButton"
                    themeMode: page.themeMode
                    text: "TazelLoadingButton Outlined"
                    foregroundColor: page.colors.secondary
                    loading: page.loading
                    action: () => page.loading = !page.loading
                    borderColor: page.colors.secondary
                    borderWidth: 1
                    radius: 50
                }
                TazelIconButton {
                    objectName: "outlinedIconButton"
                    themeMode: page.themeMode
                    icon: "add"
                    size: 56
                    foregroundColor: page.colors.tertiaryContainer
                    borderColor: page.colors.tertiaryContainer
                    borderWidth: 1
                    radius: 50
                    action: page.none
                }
            }
        }
    }
}
