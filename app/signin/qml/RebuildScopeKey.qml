import QtQml

// Asks every RebuildScope that holds this key to build its content again.
QtObject {
    signal rebuildRequested()
    function rebuild() { rebuildRequested() }
}
