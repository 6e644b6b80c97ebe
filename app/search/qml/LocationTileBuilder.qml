import QtQuick
import Meridale

// The tile of one result, by the kind of its location.
Loader {
    id: builder
    property var result
    property var colors: Theme.colors
    property int mode: TazelWellSurface.InEffect
    property var texts: ({})
    signal chosen(var result, int zoneIndex)

    sourceComponent: !result ? null
                     : result.kind === "country" ? countryTile
                     : result.kind === "abbr_group" ? groupTile
                     : plainTile

    Component {
        id: plainTile
        LocationResultTile {
            result: builder.result
            mode: builder.mode
            onChosen: builder.chosen(builder.result, -1)
        }
    }
    Component {
        id: groupTile
        AbbrGroupTile {
            result: builder.result
            colors: builder.colors
            mode: builder.mode
            onChosen: builder.chosen(builder.result, -1)
        }
    }
    Component {
        id: countryTile
        CountryTile {
            result: builder.result
            colors: builder.colors
            mode: builder.mode
            seeMore: builder.texts.entityUiSeeMore || ""
            seeLess: builder.texts.entityUiSeeLess || ""
            onChosen: (zoneIndex) => builder.chosen(builder.result, zoneIndex)
        }
    }
}
