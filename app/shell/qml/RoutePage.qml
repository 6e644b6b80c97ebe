import QtQuick
import Meridale

// One page of a navigator: holds the route's view, made by the router with its arguments.
Item {
    id: page
    property var route: ({})
    readonly property string pageKey: route.key || ""
    readonly property string kind: route.kind || "material"
    property Item view: null

    Component.onCompleted: {
        view = AppRouter.createView(page, route)
        if (view)
            view.anchors.fill = page
    }
}
