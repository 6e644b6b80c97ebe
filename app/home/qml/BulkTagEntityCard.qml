import QtQuick
import Meridale

// The home screen's tag-group card: the group of `tags` among the home store's entities in
// display order, the user as the viewer, over the visit's time controls (`store`). A tap on its
// title row empties the tag filter unless another `tapAction` is given.
FullBulkTagEntityCard {
    id: card
    property HomeStore homeStore: null
    entities: homeStore ? homeStore.sortedEntityList : []
    tagsByEntity: homeStore ? homeStore.accountTags : ({})
    viewer: homeStore ? homeStore.me : null
    tapAction: function() { if (card.homeStore) card.homeStore.clearSelectedTags() }
}
