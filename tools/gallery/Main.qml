import QtQuick
import QtQuick.Window

// Every view of the application in its states, light beside dark.
Window {
    id: window
    visible: true
    color: "#808080"
    width: row.width
    height: row.height
    title: "Meridale gallery"

    Column {
        id: row
        // --language with a right-to-left language mirrors every page.
        LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft
        LayoutMirroring.childrenInherit: true
        Row {
            EffectsPage { dark: false }
            EffectsPage { dark: true }
        }
        Row {
            ThemesPage { dark: false }
            ThemesPage { dark: true }
        }
        SkyPage {}
        Row {
            SliderPage { dark: false }
            SliderPage { dark: true }
        }
        Row {
            KitPage { dark: false }
            KitPage { dark: true }
        }
        Row {
            SheetsPage { dark: false }
            SheetsPage { dark: true }
            SheetsPage { dark: false; kind: "denied" }
            SheetsPage { dark: true; kind: "blocked" }
            SheetsPage { dark: true; kind: "tall" }
        }
        Row {
            CallToActionPage { dark: false }
            CallToActionPage { dark: true }
        }
        SearchPage { dark: false }
        SearchPage { dark: true }
        UploadPage { dark: false }
        UploadPage { dark: true }
        CardPage { dark: false }
        CardPage { dark: true }
        Row {
            CardMenuPage { dark: false }
            CardMenuPage { dark: true }
        }
        PassportPage { dark: false }
        PassportPage { dark: true }
        Row {
            PaintersPage { dark: false }
            PaintersPage { dark: true }
        }
        FramePage { dark: false }
        FramePage { dark: true }
        Row {
            PopoversPage { dark: false }
            PopoversPage { dark: true }
            SignPostsPage {}
        }
        DropdownPage {}
        RemindersPage { dark: false }
        RemindersPage { dark: true }
        HomeScreenPage {}
        SettingsGalleryPage { dark: false }
        SettingsGalleryPage { dark: true }
        SignInKitPage {}
        EntityPage { dark: false }
        EntityPage { dark: true }
        OnboardingPage { dark: false }
        OnboardingPage { dark: true }
        DetailsPage { dark: false }
        DetailsPage { dark: true }
        AccountGalleryPage { dark: false }
        AccountDialogsGalleryPage {}
        DemoGalleryPage { dark: false }
        DemoGalleryPage { dark: true }
        Row {
            TagGroupsPage { dark: false }
            TagGroupsPage { dark: true }
        }
        SharePage { dark: false }
        SharePage { dark: true }
        ChangelogGalleryPage { dark: false }
        ChangelogGalleryPage { dark: true }
        InfoGalleryPage { dark: false }
        InfoGalleryPage { dark: true }
    }
}
