import QtQuick

// A region of a screen built by `builder` that its key can rebuild from outside, without
// rebuilding the screen around it. Only the scope's current key reaches it; several requests
// before the next rebuild make one.
Loader {
    id: scope
    property RebuildScopeKey scopeKey: null
    property Component builder: null
    property int builds: 0
    property bool marked: false

    sourceComponent: builder
    onLoaded: builds += 1

    function rebuildNow() {
        marked = false
        active = false
        active = true
    }

    Connections {
        target: scope.scopeKey
        function onRebuildRequested() {
            if (scope.marked) return
            scope.marked = true
            Qt.callLater(scope.rebuildNow)
        }
    }
}
