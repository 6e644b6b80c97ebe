import QtQuick
import QtTest
import Meridale

// The account page's sections for the kinds of users, and its parts without a store.
TestCase {
    id: test
    name: "AccountPage"
    width: 420
    height: 900
    visible: true
    when: windowShown

    Component { id: pageComponent; AccountPage { width: 420; height: 900 } }

    function user(anonymous, linkedIds) {
        return {
            signedIn: true, uid: "u1", email: anonymous ? "" : "ada@example.com",
            anonymous: anonymous, verified: false,
            linked: linkedIds.map(id => ({id: id, label: id, icon: "key"})),
            available: [{id: "google.com", label: "Link with Google"}]
        }
    }

    function shown(item) {
        for (let it = item; it; it = it.parent) if (!it.visible) return false
        return true
    }

    function test_anonymousUserIsAskedToRegisterAndCannotDelete() {
        AccountContext.setPreviewUser(user(true, []), AccountContext.Unknown)
        const page = createTemporaryObject(pageComponent, test)
        verify(shown(findChild(page, "whyRegister")))
        verify(!shown(findChild(page, "ownerSection")))
        verify(!shown(findChild(page, "linkedSection")))
        verify(!shown(findChild(page, "verificationBanner")))
        verify(shown(findChild(page, "availableSection")))
    }

    function test_theOnlyMethodCannotBeUnlinked() {
        AccountContext.setPreviewUser(user(false, ["password"]), AccountContext.NotVerified)
        let page = createTemporaryObject(pageComponent, test)
        const single = findChild(page, "linked_password")
        verify(single)
        compare(single.trailingShown, false)
        compare(single.tap, null)
        verify(shown(findChild(page, "verificationBanner")))
        verify(shown(findChild(page, "ownerSection")))

        AccountContext.setPreviewUser(user(false, ["password", "google.com"]), AccountContext.Verified)
        page = createTemporaryObject(pageComponent, test)
        const first = findChild(page, "linked_password")
        compare(first.trailingShown, true)
        verify(first.tap !== null)
        verify(!shown(findChild(page, "verificationBanner")))
    }

    function test_withoutAStoreNothingBreaks() {
        // No account: nothing is copied and no snack bar claims otherwise.
        compare(AccountContext.copyUserId(), false)
        AccountContext.setPreviewUser(user(false, ["password"]), AccountContext.Unknown)
        const page = createTemporaryObject(pageComponent, test)
        const field = findChild(page, "nameField")
        compare(field.text, "")
        const save = findChild(page, "saveButton")
        compare(save.enabled, false)
        field.forceActiveFocus()
        keyClick(Qt.Key_A)
        compare(save.enabled, true)
        keyClick(Qt.Key_Return)
        // No user entity to write to: the edit stays and nothing crashed.
        compare(field.text, "a")
    }
}
