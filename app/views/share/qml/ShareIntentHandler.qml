import QtQuick
import Meridale

// The root view's answer to the cards' share intents: "shareEntity" opens the entity's share
// sheet, "shareBulkTagEntity" the tag group's, both from the card that raised it.
QtObject {
    id: handler
    // The sheets opened, for tests.
    property var lastRoute: null

    function handle(kind, payload) {
        if (!payload || !payload.context) return false
        let route = null
        if (kind === "shareEntity") {
            route = EntityPassportUtils.showShareEntitySheet(payload.context, payload.entity,
                                                             payload.store || null)
        } else if (kind === "shareBulkTagEntity") {
            route = Sheets.showStupidBottomSheet(payload.context, groupSheet, {radius: 16},
                                                 {tags: payload.tags, entities: payload.entities})
        } else {
            return false
        }
        handler.lastRoute = route
        return route !== null
    }

    property Component groupSheet: Component { ShareBulkEntityTagSheet {} }
}
