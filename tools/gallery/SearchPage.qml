import QtQuick
import Meridale
import Gallery

// The location search: the prompt, local and online results with "Load more", a country
// collapsed and expanded, nothing found and the contact block, and the location field empty
// (failing its check) and chosen.
Rectangle {
    id: page
    property bool dark: false
    readonly property var colors: dark ? Theme.darkColors : Theme.lightColors

    width: content.width + 32
    height: content.height + 32
    color: colors.surface

    // A search view typed into as a user would, once it has started.
    component TypedSearch: LocationSearchView {
        property string typed: ""
        property bool expandFirstCountry: false
        width: 380
        height: 600
        dark: page.dark
        Component.onCompleted: {
            SearchSample.attach(searchState)
            if (typed === "") return
            searchField.text = typed
            searchState.textEdited(typed)
        }
    }

    Column {
        id: content
        x: 16
        y: 16
        spacing: 8
        Text {
            text: "Location search"
            color: page.colors.onSurface
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }
        Row {
            spacing: 16
            TypedSearch {}
            TypedSearch { typed: "est" }
            TypedSearch { typed: "paris" }
            TypedSearch { typed: "united" }
            TypedSearch { typed: "many" }
            TypedSearch { typed: "qqqzz" }
        }
        Row {
            spacing: 16
            LocationSelectorField {
                id: emptyField
                width: 300
                dark: page.dark
                Component.onCompleted: validate()
            }
            LocationSelectorField {
                width: 300
                dark: page.dark
                initialSearchText: "America/Argentina/Buenos Aires"
            }
        }
    }
}
