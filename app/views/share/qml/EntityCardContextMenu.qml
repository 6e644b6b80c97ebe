import QtQuick
import Meridale

// An entity card's menu: "View details" (after the current frame, when the card is still there
// and has a viewDetails callback) and "Share" (an intent to the root, which opens the share
// sheet); the preview is the entity's passport and opens the details as well.
CardContextMenu {
    id: menu
    property Item cardItem: null
    // Built again in a language chosen meanwhile.
    readonly property var texts: Localization.revision >= 0 ? EntityPassportUtils.texts(menu) : ({})

    function viewDetails() {
        const target = menu.cardItem
        Qt.callLater(function() {
            if (target && target.viewDetails) target.viewDetails()
        })
    }
    function share() {
        if (!menu.cardItem) return
        EntityPassportUtils.raiseIntent(menu.cardItem, "shareEntity",
                                        {entity: menu.cardItem.entity, context: menu.cardItem,
                                         store: menu.cardItem.cardState.resolvedStore})
    }

    entries: [
        {text: texts.entityUiViewDetails, action: viewDetails},
        {text: texts.entityUiShare, action: share}
    ]
    previewAction: viewDetails
    preview: Component {
        EntityPassportCard {
            width: 360
            entity: menu.cardItem ? menu.cardItem.entity : null
            givenStore: menu.cardItem ? menu.cardItem.cardState.resolvedStore : null
            showDetails: true
            rounded: true
        }
    }
}
