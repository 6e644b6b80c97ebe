#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <date/date.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <core/location/timezone_model.h>
#include <core/time/world_map.h>
#include <records_testing/fake_clock.h>
#include <tzdata/zone_database.h>

namespace meridale {
namespace {

using std::chrono::hours;
using std::chrono::minutes;

TimePoint utc(date::year_month_day day, hours hour = hours{12}) {
  return TimePoint{date::sys_days{day} + hour};
}

minutes offsetOf(const std::shared_ptr<const TimeZoneLocation>& location, TimePoint at) {
  return std::chrono::duration_cast<minutes>(location->zoneAt(at).offset);
}

const TimePoint kWinter = utc(date::year{2027} / 1 / 15);

// A folder of system zone files as a distribution installs them: tzdata.zi naming the release,
// its zones and links, and a compiled file per zone. Its Winnipeg keeps -4 all year: rules the
// built-in release does not have. The files are built-in ones, read before the folder is used.
class SystemZoneFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    use("");
    ASSERT_TRUE(folder_.isValid());
    files_ = {{"America/Winnipeg", *ZoneDatabase::zoneFile("Etc/GMT+4")},
              {"Europe/Berlin", *ZoneDatabase::zoneFile("Europe/Berlin")},
              {"Etc/UTC", *ZoneDatabase::zoneFile("Etc/UTC")}};
  }
  void TearDown() override { use(""); }

  static bool use(const QString& folder) {
    ZoneDatabase::setSystemFolder(folder.toStdString());
    return WorldMap::followRules();
  }

  // Writes the folder with `release`; `index` is added to tzdata.zi's zone and link lines.
  void write(const std::string& release, const std::string& index = "") {
    QDir().mkpath(folder_.path() + "/America");
    QDir().mkpath(folder_.path() + "/Europe");
    QDir().mkpath(folder_.path() + "/Etc");
    for (const auto& [name, data] : files_) {
      std::ofstream(folder_.filePath(QString::fromStdString(name)).toStdString(), std::ios::binary)
          << data;
    }
    const std::string indexFile = folder_.filePath("tzdata.zi").toStdString();
    std::ofstream(indexFile) << "# version " << release
                             << "\n# This zic input file is in the public domain.\n"
                             << "R w 1916 o - Ap 23 0 1 D\n"
                             << "Z America/Winnipeg -6:28:36 - LMT 1887 Jul 16\n-4 - -04\n"
                             << "Z Europe/Berlin 0:53:28 - LMT 1893 Ap\n1 E CE%sT\n"
                             << "Z Etc/UTC 0 - UTC\nZ Factory 0 - -00\n"
                             << "L Etc/UTC UTC\nL Europe/Berlin Europe/Busingen\n"
                             << index;
    // Each install is later than the one before, as a package's is: writes a few milliseconds
    // apart can share a time stamp, and the releases' names are of the same length.
    std::filesystem::last_write_time(indexFile, std::filesystem::file_time_type::clock::now() +
                                                    std::chrono::seconds(++installs_));
  }

  QString path() const { return folder_.path(); }

  QTemporaryDir folder_;
  std::vector<std::pair<std::string, std::string>> files_;
  int installs_ = 0;
};

TEST_F(SystemZoneFilesTest, NewerSystemReleaseServesEveryZone) {
  write("2099a");
  EXPECT_TRUE(use(path()));
  EXPECT_EQ(ZoneDatabase::release(), "2099a");
  EXPECT_TRUE(ZoneDatabase::usesSystemFiles());
  EXPECT_EQ(offsetOf(WorldMap::getLocation("America/Winnipeg"), kWinter), hours{-4});
  EXPECT_EQ(offsetOf(WorldMap::getLocation("Europe/Busingen"), kWinter), hours{1});
  EXPECT_EQ(ZoneDatabase::zoneOf("Europe/Busingen"), "Europe/Berlin");
  // An old name of a zone the system has links to it; names the system lacks stay known, from
  // the built-in files, so that no stored zone goes missing. Factory is no place.
  EXPECT_EQ(ZoneDatabase::zoneOf("Canada/Central"), "America/Winnipeg");
  EXPECT_EQ(offsetOf(WorldMap::getLocation("Canada/Central"), kWinter), hours{-4});
  EXPECT_EQ(offsetOf(WorldMap::getLocation("Asia/Tokyo"), kWinter), hours{9});
  EXPECT_EQ(ZoneDatabase::names().size(), 597u);
  EXPECT_FALSE(WorldMap::contains("Factory"));
}

TEST_F(SystemZoneFilesTest, OlderOrMissingSystemReleaseLeavesTheBuiltInOne) {
  for (const char* release : {"2001a", "not-a-release", ""}) {
    SCOPED_TRACE(release);
    write(release);
    use(path());
    EXPECT_EQ(ZoneDatabase::release(), ZoneDatabase::builtInRelease());
    EXPECT_FALSE(ZoneDatabase::usesSystemFiles());
    EXPECT_EQ(offsetOf(WorldMap::getLocation("America/Winnipeg"), kWinter), hours{-5});
    EXPECT_NE(WorldMap::findLocation("Asia/Tokyo"), nullptr);
  }
  use(path() + "/no-such-folder");
  EXPECT_EQ(ZoneDatabase::release(), ZoneDatabase::builtInRelease());
}

// Rules installed while the program runs: everyone holding a location or a model follows.
TEST_F(SystemZoneFilesTest, RulesInstalledWhileRunningAreFollowedInPlace) {
  write("2001a");
  use(path());
  const auto winnipeg = WorldMap::getLocation("America/Winnipeg");
  const FakeClock clock(kWinter);
  const TimezoneModel model("America/Winnipeg", 49.8951, -97.1384, clock);
  const auto sunrise = model.sunrise();
  ASSERT_TRUE(sunrise.has_value());
  const auto generation = WorldMap::generation();
  EXPECT_FALSE(WorldMap::followRules());  // nothing changed

  write("2099a");
  EXPECT_TRUE(WorldMap::followRules());
  EXPECT_GT(WorldMap::generation(), generation);
  EXPECT_EQ(offsetOf(winnipeg, kWinter), hours{-4});
  EXPECT_EQ(model.offset(), hours{-4});
  // The sun rises an hour later on a clock an hour ahead (within the computation's seconds).
  EXPECT_NEAR(static_cast<double>((*model.sunrise() - *sunrise).count()), 3600, 2);

  write("2001a");
  EXPECT_TRUE(WorldMap::followRules());
  EXPECT_EQ(offsetOf(winnipeg, kWinter), hours{-5});
}

TEST_F(SystemZoneFilesTest, ListedZoneWithoutItsFileFallsBackToTheBuiltInOne) {
  write("2099a", "Z Asia/Tokyo 9:18:59 - LMT 1887 D 31 15u\n9 - JST\n");
  use(path());
  EXPECT_EQ(offsetOf(WorldMap::getLocation("Asia/Tokyo"), kWinter), hours{9});
}

// Names of the index are paths inside the folder; any other is passed over.
TEST_F(SystemZoneFilesTest, NamesLeadingOutOfTheFolderAreIgnored) {
  write("2099a",
        "Z ../../etc/passwd 0 - X\nZ /etc/hostname 0 - X\nL Europe/Berlin ../escape\n"
        "Z Europe/./Berlin 0 - X\nL Nowhere/Zone Europe/Nowhere\n");
  use(path());
  EXPECT_EQ(ZoneDatabase::names().size(), 597u);
  EXPECT_FALSE(ZoneDatabase::contains("../../etc/passwd"));
  EXPECT_FALSE(ZoneDatabase::contains("Europe/Nowhere"));
}

TEST(ZoneReleaseTest, ComparesReleases) {
  struct Case {
    const char* a;
    const char* b;
    bool newer;
  };
  for (const Case& c :
       {Case{"2026f", "2026b", true}, Case{"2026b", "2026f", false}, Case{"2027a", "2026z", true},
        Case{"2026za", "2026z", true}, Case{"2026f", "2026f", false}, Case{"2026F", "2026b", false},
        Case{"unknown", "2026b", false}, Case{"2026b", "", true}}) {
    EXPECT_EQ(ZoneDatabase::isNewer(c.a, c.b), c.newer) << c.a << " vs " << c.b;
  }
}

}  // namespace
}  // namespace meridale
