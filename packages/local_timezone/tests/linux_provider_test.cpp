/*
 * Tests the Linux provider on a temporary directory and the LocalTimezone entry points with a fake
 * provider. The fixture's helpers lay out localtime and timezone there, and provider() builds a
 * LinuxProvider over those paths with a TZ value passed in, so these cases do not depend on the
 * machine's settings. The last test does ask the machine itself, and therefore accepts either a
 * zone or a Linux failure.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "local_timezone/linux_provider.h"
#include "local_timezone/local_timezone.h"
#include "local_timezone/local_timezone_exception.h"
#include "local_timezone_testing/fake_provider.h"

namespace meridale {
namespace {

namespace fs = std::filesystem;

// A private /etc: localtime (a link or a file) and timezone.
class LinuxProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("local_timezone_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An earlier run can have left a directory of the same name, and its files would change what
    // the provider finds.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  void linkLocaltime(const std::string& target) {
    // create_symlink fails when the path exists. The remove takes away an old link itself, not its
    // target.
    fs::remove(dir / "localtime");
    fs::create_symlink(target, dir / "localtime");
  }
  void write(const std::string& file, const std::string& text) {
    // Without this, writing over a localtime that is still a link would follow it and write to its
    // target.
    fs::remove(dir / file);
    std::ofstream(dir / file) << text;
  }
  // No value means TZ is unset, while an empty string means it is set but empty. The lambda holds
  // its own copy, so the provider can outlive the argument.
  LinuxProvider provider(std::optional<std::string> tz = std::nullopt) {
    return LinuxProvider({.tzVariable = [tz] { return tz; },
                          .localtimePath = (dir / "localtime").string(),
                          .timezonePath = (dir / "timezone").string()});
  }

  fs::path dir;
};

TEST_F(LinuxProviderTest, ResolvesInOrderTzLinkFile) {
  struct Case {
    std::optional<std::string> tz;
    std::optional<std::string> link;      // none: localtime is a plain file
    std::optional<std::string> timezone;  // none: no /etc/timezone
    std::string raw, name, id;
  };
  // In the first case all three sources name a zone and TZ wins. In the last, "Mars/Olympus" is
  // refused both as TZ and as link target, so the timezone file decides, and its "EST5EDT" becomes
  // "America/New_York".
  const Case cases[] = {
      {"Europe/Berlin", "/usr/share/zoneinfo/Asia/Tokyo", "Asia/Seoul", "Europe/Berlin",
       "Europe/Berlin", "Europe/Berlin"},
      {":Asia/Calcutta", std::nullopt, std::nullopt, ":Asia/Calcutta", "Asia/Calcutta",
       "Asia/Kolkata"},
      {":/usr/share/zoneinfo/America/New_York", std::nullopt, std::nullopt,
       ":/usr/share/zoneinfo/America/New_York", "America/New_York", "America/New_York"},
      {"", "/usr/share/zoneinfo/Europe/Kiev", "Asia/Seoul", "/usr/share/zoneinfo/Europe/Kiev",
       "Europe/Kiev", "Europe/Kyiv"},
      {std::nullopt, "../usr/share/zoneinfo/posix/Asia/Tokyo", std::nullopt,
       "../usr/share/zoneinfo/posix/Asia/Tokyo", "Asia/Tokyo", "Asia/Tokyo"},
      // A rule string in TZ and a copied localtime: /etc/timezone still names the zone.
      {"CET-1CEST,M3.5.0,M10.5.0/3", std::nullopt, " Europe/Paris \nignored\n", "Europe/Paris",
       "Europe/Paris", "Europe/Paris"},
      {"../../etc/passwd", "/usr/share/zoneinfo/UTC", std::nullopt, "/usr/share/zoneinfo/UTC",
       "UTC", "Etc/UTC"},
      {"Mars/Olympus", "/usr/share/zoneinfo/Mars/Olympus", "EST5EDT", "EST5EDT", "EST5EDT",
       "America/New_York"},
  };
  for (const auto& c : cases) {
    if (c.link) {
      linkLocaltime(*c.link);
    } else {
      // A plain file makes read_symlink report an error, which sends resolve on to the timezone
      // file.
      write("localtime", "TZif2 copy");
    }
    if (c.timezone) {
      write("timezone", *c.timezone);
    } else {
      // The cases share one directory, so a file left by the case before has to go.
      fs::remove(dir / "timezone");
    }
    const auto zone = provider(c.tz).resolve();
    EXPECT_EQ(zone, NamedLocalTimezone(c.raw, c.name, c.id)) << zone.toString();
  }
}

TEST_F(LinuxProviderTest, NothingUsableIsUnavailableWithEveryReason) {
  try {
    // SetUp leaves the directory empty, so neither path exists and all three sources fail.
    provider().resolve();
    FAIL() << "resolved without any source";
  } catch (const LocalTimezoneUnavailableException& e) {
    EXPECT_EQ(e.platform(), "linux");
    EXPECT_EQ(e.reason(), "TZ is not set; " + (dir / "localtime").string() +
                              " is not a link into the time-zone database; " +
                              (dir / "timezone").string() + " is missing or empty");
  }

  // The link's target need not exist. Its text has no "zoneinfo/" component, so it is reported as
  // outside the database although it ends like a zone name.
  linkLocaltime("/opt/zones/Europe/Berlin");
  write("timezone", "Mars/Olympus\n");
  try {
    // The spaces fail the shape check, so this value is refused before any database lookup.
    provider("Not A Zone").resolve();
    FAIL() << "resolved an unknown zone";
  } catch (const LocalTimezoneUnavailableException& e) {
    EXPECT_EQ(e.reason(),
              "TZ is set to \"Not A Zone\", which is not a zone of the time-zone database; " +
                  (dir / "localtime").string() +
                  " links to \"/opt/zones/Europe/Berlin\", which is outside the time-zone "
                  "database; " +
                  (dir / "timezone").string() +
                  " names \"Mars/Olympus\", which is not a zone of the time-zone database");
  }
}

TEST(ZoneNameFromPathTest, Cases) {
  // "zoneinfo/UTC" passes because the folder stands at the very start of the path.
  // "/usr/share/zoneinfo/" leaves an empty name, which counts as none.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"/usr/share/zoneinfo/Europe/Berlin", "Europe/Berlin"},
      {"/usr/share/zoneinfo/right/Etc/UTC", "Etc/UTC"},
      {"zoneinfo/UTC", "UTC"},
      {"/usr/share/zoneinfo/", std::nullopt},
      {"/usr/share/myzoneinfo/Europe/Berlin", std::nullopt},
      {"/etc/alternatives/localtime", std::nullopt},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(LinuxProvider::zoneNameFromPath(path), name);
}

TEST(LocalTimezoneTest, UsesTheInstalledProviderElseThePlatformOne) {
  // The test keeps its own pointer to the fake, so it can change the answer after installing it.
  auto fake = std::make_shared<FakeProvider>();
  fake->setZone(NamedLocalTimezone("x", "Europe/Kiev", "Europe/Kyiv"));
  LocalTimezone::setProvider(fake);
  EXPECT_EQ(LocalTimezone::getTimeZone().id(), "Europe/Kyiv");
  fake->setUnavailable("gone");
  EXPECT_THROW(LocalTimezone::getTimeZone(), LocalTimezoneUnavailableException);
  // The installed provider is shared by the whole process, so it must be cleared for later tests
  // and for the platform check below.
  LocalTimezone::setProvider(nullptr);

  // This machine's own answer, whatever it is set to.
  const Provider& platform = LocalTimezone::platformProvider();
  EXPECT_NE(dynamic_cast<const LinuxProvider*>(&platform), nullptr);
  try {
    // With no provider installed, both sides read through the same platform provider. Either may
    // throw if the machine has no usable zone.
    EXPECT_EQ(LocalTimezone::getTimeZone(), platform.resolve());
  } catch (const LocalTimezoneUnavailableException& e) {
    EXPECT_EQ(e.platform(), "linux");
  }
}

}  // namespace
}  // namespace meridale
