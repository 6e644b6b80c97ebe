import QtQuick
import QtQuick.Controls
import Meridale

// The full-window location search: a search field with back and clear controls over the
// results. Reports the chosen location (or, on going back, the one it was opened with)
// through `locationSelected`; it never closes itself.
Rectangle {
    id: view
    // A location value to start from, or undefined.
    property var location
    property string initialSearchText: ""
    property bool dark: Theme.dark
    readonly property var colors: dark ? Theme.darkColors : Theme.lightColors
    readonly property int mode: dark ? TazelWellSurface.Dark : TazelWellSurface.Light
    readonly property alias searchState: viewState
    readonly property alias searchField: field
    readonly property alias resultsView: results
    // While it is on screen it holds the keyboard; a closing view lets it go.
    property bool holdsKeyboard: true
    signal locationSelected(var location)

    color: colors.surfaceContainerLow

    LocationSearchViewState {
        id: viewState
        location: view.location
        initialSearchText: view.initialSearchText
        onLocationSelected: (location) => view.locationSelected(location)
    }

    Rectangle {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        color: view.colors.surfaceContainerLow

        TazelIconButton {
            id: back
            objectName: "searchBackButton"
            anchors { left: parent.left; leftMargin: 4; verticalCenter: parent.verticalCenter }
            themeMode: view.mode
            icon: LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"  // points along the reading direction
            tooltip: viewState.texts.commonGoBack || ""
            action: function() { viewState.goBack() }
        }
        TextField {
            id: field
            anchors { left: back.right; right: clear.left; verticalCenter: parent.verticalCenter
                      leftMargin: 4; rightMargin: 4 }
            // Never lower than 40: some scripts' fonts would leave the text touching the border.
            height: Math.max(implicitHeight, 40)
            leftPadding: 12
            rightPadding: 12
            verticalAlignment: TextInput.AlignVCenter
            text: viewState.startText
            placeholderText: viewState.texts.entityUiSearch || ""
            placeholderTextColor: view.colors.onSurfaceVariant
            color: view.colors.onSurface
            selectionColor: view.colors.primary
            selectedTextColor: view.colors.onPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 16
            background: Rectangle {
                radius: 12
                color: view.colors.surfaceContainerHigh
                border.width: field.activeFocus ? 2 : 0
                border.color: view.colors.primary
            }
            onTextEdited: viewState.textEdited(text)
            Accessible.name: placeholderText
            // Enter takes the first result shown.
            onAccepted: results.chooseFirst()
        }
        TazelIconButton {
            id: clear
            anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
            visible: field.text !== ""
            width: visible ? implicitWidth : 0
            themeMode: view.mode
            icon: "close"
            size: 20
            tooltip: Localization.names.clear || ""
            action: function() {
                field.text = ""
                viewState.clear()
            }
        }
    }

    LocationResultsView {
        id: results
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom }
        // Through the alias: the compiled binding loses the object when given the id itself.
        searchState: view.searchState
        colors: view.colors
        mode: view.mode
    }

    // Escape and Alt+Left go back as the back button does; Tab stays in the view, which covers
    // the window.
    Keys.onEscapePressed: viewState.goBack()
    Keys.onPressed: (event) => {
        if (!event.matches(StandardKey.Back)) return
        event.accepted = true
        viewState.goBack()
    }
    FocusTrap { scope: view; active: view.holdsKeyboard }

    // The keyboard goes to the search box once the view is on screen.
    Component.onCompleted: Qt.callLater(function() { field.forceActiveFocus() })
}
