import QtQuick
import QtTest
import Meridale

// The store as views reach it: the `AppManager` singleton, before the program gives it a store.
TestCase {
    name: "AppManager"

    function test_initialValuesAndActionsWithoutAStore() {
        compare(AppManager.initialized, false)
        compare(AppManager.onboarded, false)
        compare(AppManager.notOnboarded, false)
        compare(AppManager.syncing, true)
        compare(AppManager.isAuthenticated, false)
        compare(AppManager.uid, "")
        compare(AppManager.entityCount, 0)
        compare(AppManager.entityIds, [])

        var answer = "none"
        AppManager.setEntityIdsOrder(["a"]).then(function (value) { answer = value })
        tryVerify(function () { return answer === false })
        var saved = -1
        AppManager.saveEntityThenTags({}).then(function (value) { saved = value })
        tryVerify(function () { return saved === AppManager.EntityFailed })
        var found
        AppManager.getEntityById("x").then(function (value) { found = value })
        tryVerify(function () { return found === null })
    }
}
