/*
 * Checks the licence list, the About links and the InfoContext singleton without a real window or
 * a file on disk. The fixture lends its in-memory box and its recording window to process-wide
 * singletons in SetUp and takes them back in TearDown, so order matters there. Tests then change
 * the box or the services, call InfoContext, and read the effect from its getters, the box, the
 * recorded window calls, the clipboard or TazelStorage.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

#include <set>
#include <stdexcept>

#include "box_store/box.h"
#include "box_store/box_store.h"
#include "frame/frame_context.h"
#include "info/info_context.h"
#include "settings/app_settings.h"
#include "settings/settings_context.h"
#include "tazel_storage/preferences_store.h"
#include "tazel_storage/shared_preferences_backend.h"
#include "tazel_storage/tazel_storage.h"
#include "window_testing/no_op_window.h"

namespace meridale {
namespace {

// An entry without a package is represented by its name, so one lookup serves both kinds of
// component. Repeated packages collapse into one element.
std::set<QString> packagesOf(const std::vector<LicenseEntry>& entries) {
  std::set<QString> out;
  for (const auto& entry : entries)
    out.insert(entry.package.isEmpty() ? entry.name : entry.package);
  return out;
}

TEST(Licenses, TheBuiltListCarriesEveryComponentWeShipWithItsLicenceText) {
  const auto entries = readLicenses();
  const auto packages = packagesOf(entries);
  // The libraries, fonts and data the program is made of (Debian source packages, or the
  // names of what we bundle ourselves).
  for (const char* expected :
       {"qt6-base", "qt6-declarative", "icu", "sqlite3", "leveldb", "grpc", "protobuf", "openssl",
        "nlohmann-json3", "simdjson", "qcoro", "howardhinnant-date", "abseil", "fonts-inter",
        "tzdata", "material-icons", "GeoNames", "Unicode CLDR"}) {
    EXPECT_TRUE(packages.count(QString::fromLatin1(expected)) > 0) << expected;
  }
  // Runs over the whole list, including components the expected names above leave out; text of
  // nothing but whitespace counts as missing.
  for (const auto& entry : entries) {
    EXPECT_FALSE(entry.license.trimmed().isEmpty()) << entry.name.toStdString();
  }
}

TEST(Licenses, ABrokenListIsRefusedWithAClearError) {
  // Three stages of damage: text that is not JSON, "components" that is not an array, and an entry
  // with neither name nor package.
  for (const QByteArray& bad : {QByteArray("not json"), QByteArray("{\"components\": 3}"),
                                QByteArray("{\"components\": [{\"license\": \"x\"}]}")}) {
    EXPECT_THROW(readLicenses(&bad), std::runtime_error) << bad.toStdString();
  }
  // The same call with well-formed bytes must succeed, which shows that the throws above come from
  // the content and not from passing a list in.
  const QByteArray good = R"({"components": [{"name": "A", "package": "a", "license": "L"}]})";
  const auto entries = readLicenses(&good);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "A");
  EXPECT_EQ(entries[0].license, "L");
}

TEST(AboutLinks, EachNameOpensItsPlace) {
  // `pathEnd` is compared with the end of the whole URL text, so a mailto row can check its
  // address the way an https row checks its path.
  const struct {
    const char* name;
    const char* scheme;
    const char* pathEnd;
  } cases[] = {{"privacy", "https", "/privacy-policy"},
               {"terms", "https", "/terms-and-conditions"},
               {"email", "mailto", "@example.com"},
               {"makers", "https", ""},
               {"author1", "https", ""},
               {"author2", "https", ""},
               {"discord", "https", ""},
               {"bluesky", "https", ""},
               {"x", "https", ""}};
  for (const auto& c : cases) {
    const QUrl url = aboutLink(QString::fromLatin1(c.name));
    EXPECT_TRUE(url.isValid()) << c.name;
    EXPECT_EQ(url.scheme(), c.scheme) << c.name;
    EXPECT_TRUE(url.toString().endsWith(QString::fromLatin1(c.pathEnd))) << c.name;
  }
  // The argument is a lookup name, not a URL: text that would itself parse as one still gives an
  // empty result.
  EXPECT_TRUE(aboutLink("javascript:alert(1)").isEmpty());
}

// Records the box's value of "resizable_window" when the window is told.
class RecordingWindow final : public testing::NoOpWindow {
 public:
  // Must be set before the first setResizable call, which dereferences it unchecked; the fixture
  // does so in SetUp.
  Box* box = nullptr;
  std::vector<std::pair<bool, bool>> calls;  // {asked, stored at that moment}
  void setResizable(bool resizable) override {
    // The box is read inside the call, so the pair keeps the order of storing and telling, which
    // could not be seen afterwards.
    calls.emplace_back(resizable, box->getBool("resizable_window", false));
  }
};

class InfoContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    boxes = BoxStore::inMemory();
    settings = &boxes->openBox("settings");
    AppSettings::instance()->setBox(settings);
    window.box = settings;
    FrameContext::instance()->setWindowManager(&window);
  }
  void TearDown() override {
    // The singletons outlive the fixture, so they let go of the window and the box before those
    // members are destroyed.
    FrameContext::instance()->setWindowManager(nullptr);
    // Also drops lambdas that a test installed, which may refer to locals of a test body that has
    // already ended.
    SettingsContext::instance()->setServices({});
    AppSettings::instance()->setBox(nullptr);
    // Leaves the storage closed for the next test; ClearingStopsWhenTheStorageIsNotOpen depends on
    // that.
    TazelStorage::close();
  }
  std::unique_ptr<BoxStore> boxes;
  Box* settings = nullptr;
  RecordingWindow window;
};

TEST_F(InfoContextTest, TheVersionCarriesTheBuildNumberWhenThereIsOne) {
  const struct {
    PackageInfo info;
    bool fails;
    const char* expected;
  } cases[] = {{{"1.2.3", "45"}, false, "v1.2.3 (45)"},
               {{"1.2.3", ""}, false, "v1.2.3"},
               {{}, true, "Unavailable"}};
  // One InfoContext serves all rows, so each request has to replace the text of the row before. In
  // the last row the exception must stay inside requestPackageInfo and turn into "Unavailable".
  for (const auto& c : cases) {
    SettingsContext::Services services;
    services.packageInfo = [&c]() -> PackageInfo {
      if (c.fails) throw std::runtime_error("no package");
      return c.info;
    };
    SettingsContext::instance()->setServices(services);
    InfoContext::instance()->requestPackageInfo();
    EXPECT_EQ(InfoContext::instance()->versionText(), c.expected);
  }
}

TEST_F(InfoContextTest, WithTheServicesWithdrawnTheVersionIsTheRunningBuilds) {
  // The application version is global to the process, so it is put back at the end. EXPECT does
  // not leave the test on failure, so the restoring line is still reached.
  const QString before = QCoreApplication::applicationVersion();
  QCoreApplication::setApplicationVersion("7.8.9");
  SettingsContext::instance()->setServices({});
  InfoContext::instance()->requestPackageInfo();
  EXPECT_TRUE(InfoContext::instance()->versionText().startsWith("v7.8.9"))
      << InfoContext::instance()->versionText().toStdString();
  QCoreApplication::setApplicationVersion(before);
}

TEST_F(InfoContextTest, TheLegalNoticeTakesTheLocalesDigitsOnlyWhenAskedTo) {
  settings->put("locale_preference", "ar");
  settings->put("use_native_digits", true);
  EXPECT_TRUE(InfoContext::instance()->legalese().contains(QString::fromUtf8("٢٠٢٥")))
      << InfoContext::instance()->legalese().toStdString();
  // The locale stays "ar" here, so the flag alone turns ٢٠٢٥ back into 2025, and the new value has
  // to be picked up without any explicit refresh.
  settings->put("use_native_digits", false);
  EXPECT_TRUE(InfoContext::instance()->legalese().contains("2025"))
      << InfoContext::instance()->legalese().toStdString();
  settings->put("locale_preference", "en");
}

TEST_F(InfoContextTest, TheResizableWindowKeyIsStoredBeforeTheWindowIsTold) {
  InfoContext::instance()->setResizableWindow(true);
  InfoContext::instance()->setResizableWindow(false);
  // Fatal on purpose: the lines below index the vector.
  ASSERT_EQ(window.calls.size(), 2u);
  // Were the window told first, the pairs would read {true, false} and {false, true}, because the
  // box would still hold the previous value.
  EXPECT_EQ(window.calls[0], std::make_pair(true, true));
  EXPECT_EQ(window.calls[1], std::make_pair(false, false));
}

TEST_F(InfoContextTest, FakePeopleWritesNothing) {
  // The setter may be called, but neither the box nor the getter changes.
  InfoContext::instance()->setUseFakePeople(true);
  EXPECT_FALSE(settings->containsKey("use_fake_people"));
  EXPECT_FALSE(InfoContext::instance()->useFakePeople());
}

TEST_F(InfoContextTest, WithoutAnAccountNothingIsCopied) {
  // A known text is placed first, so that an unwanted copy would show as a change.
  QGuiApplication::clipboard()->setText("before");
  EXPECT_EQ(InfoContext::instance()->accountId(), "");
  EXPECT_FALSE(InfoContext::instance()->copyUserId());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
}

TEST_F(InfoContextTest, ClearingRemovesEveryPreferenceAndEveryStoredKey) {
  TazelStorage& storage =
      TazelStorage::init(std::make_shared<SharedPreferencesBackend>(PreferencesStore::inMemory()));
  storage.setString("last_uid", "u1");
  settings->put("window_width", 800.0);
  settings->put("locale_preference", "de");
  settings->put("show_url_bar", true);
  EXPECT_TRUE(InfoContext::instance()->clearStorage());
  EXPECT_FALSE(settings->containsKey("window_width"));
  EXPECT_FALSE(settings->containsKey("locale_preference"));
  // Read through AppSettings rather than the box, to show that it too falls back to false once the
  // key is gone.
  EXPECT_FALSE(AppSettings::instance()->showUrlBar());
  EXPECT_FALSE(storage.getString("last_uid"));
}

TEST_F(InfoContextTest, ClearingStopsWhenTheStorageIsNotOpen) {
  settings->put("show_url_bar", true);
  // Nothing in this test calls TazelStorage::init, so clearing fails at that step, and the failure
  // comes back as false instead of an exception.
  EXPECT_FALSE(InfoContext::instance()->clearStorage());
  // The box was cleared first; the failing step is reported.
  EXPECT_FALSE(settings->containsKey("show_url_bar"));
}

}  // namespace
}  // namespace meridale
